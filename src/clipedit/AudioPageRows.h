#pragma once
// The Audio page's rows below volume and fades: the voice effect, the equalizer (default, custom
// or a preset; "Custom" opens the equalizer dialog, the reset button goes back to the default)
// and background-noise suppression with its level. Changes reach the edited item's engine
// objects at once, the equalizer included: through the clip panel's live step, which Cancel puts back.
#include "clipedit/EqPresets.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace ce {

class ClipEditSession;

class AudioPageRows : public QWidget {
    Q_OBJECT
public:
    AudioPageRows(ClipEditSession& session, std::function<QString(const char*)> text, QWidget* page);

    // Fills the rows from the edited item.
    void load();
    // InitAudioUIPosition's rows 4 to 6 from top (page coordinates); returns the bottom.
    int layoutRows(int top);
    // Shows the panel's values (after a Reset of the page); with apply the item takes them.
    void showValues(bool apply);

    void cmbAudioEffectSelect(int index);
    void cmbAudioTypeSelect(int index);
    void btnAudioTypeResetClick();
    void rdUseNsLevelClick();
    void tbNsLevelChange(int level);
    void btnCustomClick();

    QComboBox* effectList() const { return cmbAudioEffect; }
    QComboBox* equalizerList() const { return cmbAudioType; }
    QPushButton* customButton() const { return btnCustom; }
    QPushButton* resetButton() const { return btnAudioTypeReset; }
    QCheckBox* noiseSwitch() const { return rdUseNsLevel; }
    QSlider* noiseLevel() const { return tbNsLevel; }

    QString presetFolder = EqPresetFolder();
    // Runs the equalizer dialog modally (replaceable by tests); the default makes the real one.
    std::function<void()> runEqualizerDialog;

private:
    void CheckResetBtnState();
    void fillLists();
    void push();
    // The panel's values and the equalizer given (or that of list entry index) into the clip.
    void pushEq(const TAudioEqState& eq);
    void pushEqChoice(int index);
    QLabel* tip(const char* key);

    ClipEditSession& m_session;
    std::function<QString(const char*)> m_text;
    bool m_filling = false;
    QList<QLabel*> m_tips;
    QComboBox* cmbAudioEffect = nullptr;
    QComboBox* cmbAudioType = nullptr;
    QPushButton* btnCustom = nullptr;
    QPushButton* btnAudioTypeReset = nullptr;
    QCheckBox* rdUseNsLevel = nullptr;
    QSlider* tbNsLevel = nullptr;
    QList<QLabel*> m_levelLabels;
};

} // namespace ce
