#pragma once
// The timing rows of the panel of filters, overlays, video effects and transitions: a
// transition's duration slider (tbTransDuration, tenths of a second), and the start and length
// fields (m_MaterialStartTime, m_MaterialDurationTime) that move or stretch the other kinds. The
// slider changes the transition at once; OK records the new length as one undo step, Cancel puts
// the old one back. Each change of the time fields is one undo step of its own.
#include <QObject>
#include <QtGlobal>
#include <functional>

class QLabel;
class QWidget;
class TImageVideo;
class TNewDateTime;
namespace tl {
class TimelineEditor;
}

namespace ce {

class SliderRow;

class OtherMaterialRows : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<QString(const char* key)> text;
        std::function<tl::TimelineEditor*()> editor;
    };
    OtherMaterialRows(QWidget* panel, TNewDateTime* start, TNewDateTime* length, Hooks hooks);

    // The panel opened for an item: a transition shows its slider (its maximum the longest
    // transition its clips allow), the other kinds their time fields.
    void open(TImageVideo* item);
    // The transition's duration caption in the language of the moment.
    void readWords();
    // OK: a changed transition length becomes one undo step.
    void commit();
    // Cancel: the transition's length at opening comes back.
    void cancel();
    // The panel closed: the rows let go of the item.
    void forget() { m_item = nullptr; }

    // The slider shows the transition's length as it is now, without applying it.
    void showTransDuration(TImageVideo* trans);

    SliderRow* durationRow() const { return m_duration; }

private:
    void tbTransDurationChange(int position);
    void OnMaterialStartTimeChange(qint64 ms);
    void OnMaterialDurationChange(qint64 ms);
    void showTimes();
    TImageVideo* transition() const;

    Hooks m_hooks;
    QWidget* m_panel;
    TNewDateTime* m_start;
    TNewDateTime* m_length;
    QLabel* lblTransDurationTip = nullptr;
    SliderRow* m_duration = nullptr;
    TImageVideo* m_item = nullptr;
    qint64 m_durationAtOpen = 0; // µs
    bool m_filling = false;
};

} // namespace ce
