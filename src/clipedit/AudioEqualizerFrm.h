#pragma once
// The equalizer dialog (TAudioFrm): ten vertical band sliders (−18 … +18 dB in hundredths) for
// the item's custom curve, and the equalizer list to try the default, the custom curve and every
// preset; each try is heard at once. OK keeps the choice and the edited custom curve (onOk gets
// the list index for the clip panel); Cancel and the close button hand back to the panel
// (onCancel re-applies the panel's own choice) and leave the custom curve alone.
#include <QDialog>
#include <QVector>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class TImageVideo;

namespace ce {

class TAudioFrm : public QDialog {
    Q_OBJECT
public:
    TAudioFrm(TImageVideo* item, int panelIndex, const QString& presetFolder, QWidget* owner);

    // tbDataToView: shows list entry nIndex and its curve; for the custom entry the item's gains
    // are first taken from its custom curve (bIsOutside) or from the working copy.
    void tbDataToView(int nIndex, bool bIsOutside);
    // A band slider moved by the user: the list shows the custom entry, the working curve takes
    // all ten sliders and the item hears it.
    void bandMoved();
    void cmbAudioTypeSelect(int index);
    void btnYesClick();
    void btnCancelClick();

    QSlider* band(int i) const { return m_bands[size_t(i)]; }
    QLabel* bandValue(int i) const { return m_values[size_t(i)]; }
    QComboBox* list() const { return cmbAudioType; }
    const QVector<float>& workingCurve() const { return m_arrTempCustomData; }

    std::function<void(int index)> onOk;
    std::function<void()> onCancel;

protected:
    void reject() override; // Escape and the close button: Cancel

private:
    void saveSliders();

    TImageVideo* m_item;
    QString m_presetFolder;
    bool m_filling = false;
    bool m_closed = false;
    QVector<float> m_arrTempCustomData;
    std::array<QSlider*, 10> m_bands{};
    std::array<QLabel*, 10> m_values{};
    QComboBox* cmbAudioType = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnCancel = nullptr;
};

} // namespace ce
