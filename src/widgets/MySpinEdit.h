#pragma once
// TMySpinEdit: an integer edit with limits (font and stroke sizes of texts),
// stepped by the buttons beside it through SpinEditStep.
#include <QLineEdit>

class TMySpinEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TMySpinEdit(QWidget* parent = nullptr);

    int MinValue() const { return FMin; }
    void SetMinValue(int value) { FMin = value; }
    int MaxValue() const { return FMax; }
    void SetMaxValue(int value) { FMax = value; }

    // The number shown; a text that is not a number (empty, or a lone "-") reads
    // as MinValue.
    int Value() const;
    // Clamped to MinValue..MaxValue and shown as decimal text.
    void SetValue(int value);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    int FMin = 0;
    int FMax = 0;
};

// The step buttons: mode 1 adds 1, mode 2 subtracts 1, kept within the limits;
// the text is rewritten, so the edit's change handling applies it.
void SpinEditStep(TMySpinEdit* edit, int mode);
