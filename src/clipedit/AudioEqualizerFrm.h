#pragma once
// The equalizer dialog (TAudioFrm): ten vertical band sliders (−18 … +18 dB in hundredths) for
// the clip's custom curve, and the equalizer list to try the default, the custom curve and every
// preset; each try is heard at once. The dialog works on a copy of the clip's equalizer and hands
// each try to onTry (the clip panel passes it to the timeline's editor, the clip's one writer).
// OK hands over the choice and the edited custom curve (onTry, then onOk with the list index);
// Cancel and the close button hand back to the panel (onCancel re-applies the panel's own choice)
// and leave the custom curve alone.
#include "timeline/ImageVideo.h"

#include <QDialog>
#include <QVector>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QMouseEvent;
class QPushButton;
class QSlider;

namespace ce {

class TAudioFrm : public QDialog {
    Q_OBJECT
public:
    // eq: the clip's equalizer; panelIndex: the entry the clip panel shows.
    TAudioFrm(const TAudioEqState& eq, int panelIndex, const QString& presetFolder, QWidget* owner);

    // tbDataToView: shows list entry nIndex and its curve; for the custom entry the gains are
    // first taken from the clip's custom curve (bIsOutside) or from the working copy.
    void tbDataToView(int nIndex, bool bIsOutside);
    // A band slider moved by the user: the list shows the custom entry, the working curve takes
    // all ten sliders and the clip hears it.
    void bandMoved();
    void cmbAudioTypeSelect(int index);
    void btnYesClick();
    void btnCancelClick();

    QSlider* band(int i) const { return m_bands[size_t(i)]; }
    QLabel* bandValue(int i) const { return m_values[size_t(i)]; }
    QComboBox* list() const { return cmbAudioType; }
    QPushButton* closeButton() const { return btnAudioFrmClose; }
    const QVector<float>& workingCurve() const { return m_arrTempCustomData; }
    // The equalizer as the dialog holds it now.
    const TAudioEqState& equalizer() const { return m_eq; }

    std::function<void(const TAudioEqState& eq)> onTry;
    std::function<void(int index)> onOk;
    std::function<void()> onCancel;

protected:
    void reject() override;                        // Escape and the close button: Cancel
    void mousePressEvent(QMouseEvent* e) override; // the background moves the window

private:
    void saveSliders();
    void tryNow();

    TAudioEqState m_eq;
    QString m_presetFolder;
    bool m_filling = false;
    bool m_closed = false;
    QVector<float> m_arrTempCustomData;
    std::array<QSlider*, 10> m_bands{};
    std::array<QLabel*, 10> m_values{};
    QComboBox* cmbAudioType = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnAudioFrmClose = nullptr;
};

} // namespace ce
