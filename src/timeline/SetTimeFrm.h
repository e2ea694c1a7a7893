#pragma once
// TfrmSetTime: the small modal dialog in which the user types an item's start and
// length, or only its length, as time codes. It only collects the values; the caller
// applies them, and refuses a length of zero (AcceptsLength).
#include <QDialog>
#include <cstdint>

class QLabel;
class TNewDateTime;
class TRdImageButton;

class TfrmSetTime : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetTime(QWidget* owner);
    ~TfrmSetTime() override;

    // All times in milliseconds; nMaxLength 0 = no limit.
    void SetTimeType(bool bOnlyLength, int64_t nStart, int64_t nLength, int64_t nMaxLength);
    // 0 pictures, 1 transitions: shows the apply-to-all box; other values do nothing.
    void SetApplyToAllType(int nType);
    // What a caller checks before applying a typed length.
    static bool AcceptsLength(int64_t nLengthMs) { return nLengthMs > 0; }

    void btnOKClick();
    void btnCancelClick() { reject(); }
    void btnFrmCloseClick() { reject(); }
    void chkApplyToAllClick();

    bool m_bRet = false;
    int64_t m_nMaxLength = 0;
    bool m_bOnlyLength = false;
    int m_nApplytoAllType = -1;
    TNewDateTime* m_StartLineTime = nullptr;
    TNewDateTime* m_LengthTime = nullptr;

    QLabel* lblTitle = nullptr;
    QLabel* lblStartTime = nullptr;
    QLabel* lblLength = nullptr;
    QLabel* lblApplyToAll = nullptr;
    TRdImageButton* btnOK = nullptr;
    TRdImageButton* btnCancel = nullptr;
    TRdImageButton* btnFrmClose = nullptr;
    TRdImageButton* chkApplyToAll = nullptr; // its Tag: 1 checked, 0 not
    int chkApplyToAllTag = 0;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override; // a click on the box's label toggles it

private:
    void setCheck(bool on);
};
