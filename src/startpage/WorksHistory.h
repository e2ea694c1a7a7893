#pragma once
// TWorkHistory: the list row of one card on the classic start page: check box, cover, open
// button, name with a rename button, time, duration, copy and delete buttons. Each command
// button hands the bound card to the page's callback.
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class TImageHistory;
class TRdImageButton;

using TCallBack = std::function<void(TImageHistory*)>;

class TWorkHistory : public QWidget {
    Q_OBJECT
public:
    explicit TWorkHistory(QWidget* owner = nullptr);

    // The width the name takes: its text width below S(75), else S(75) with an ellipsis.
    static int NameWidth(int textWidth, double dpi, bool* elided = nullptr);

    void InitData(TImageHistory* history, TCallBack checkAll, TCallBack changeName, TCallBack deleteCb,
                  TCallBack open, TCallBack copy);
    QString strWorkName() const { return FstrWorkName; }
    void SetWorkName(const QString& value);
    bool bChecked() const { return m_checked; }
    void SetChecked(bool value);
    TImageHistory* history() const { return m_history; }

    TRdImageButton* cbCheckAll = nullptr;
    QLabel* lblCover = nullptr;
    TRdImageButton* btnOpen = nullptr;
    QWidget* panelName = nullptr;
    QLabel* lblName = nullptr;
    TRdImageButton* btnChangeName = nullptr;
    QLabel* lblCreateTime = nullptr;
    QLabel* lblDuration = nullptr;
    TRdImageButton* btnCopy = nullptr;
    TRdImageButton* btnDelete = nullptr;

private:
    void BuildControls();
    void SetCheckPicture();
    void CheckBoxClick();
    TImageHistory* m_history = nullptr;
    TCallBack m_CBCheckAll, m_CBChangeName, m_CBDelete, m_CBOpen, m_CBcopy;
    QString FstrWorkName;
    bool m_checked = false;
};
