#pragma once
// TNewDateTime: a time-code edit HH:MM:SS[.cc] assembled on a parent window
// from two-digit number edits, separators, a frame and up/down picture buttons.
// It is not a control itself: it owns the controls it creates on the parent.
#include "core/TimeCodeFields.h"
#include "core/UIStructAndFunction.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <functional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QWidget;
class TRdImageButton;

// Change notification with the edit's new value.
using EDITCHANGE_CALLBACK = std::function<void(qint64 nTime)>;

class TNewDateTime : public QObject {
    Q_OBJECT
public:
    explicit TNewDateTime(QObject* parent = nullptr);
    ~TNewDateTime() override;

    // Builds the controls on ParentCon with the frame's top-left at (nLeft, nTop).
    // Millisecond must be set before and not changed afterwards.
    void InitControl(QWidget* ParentCon, int nLeft, int nTop);
    void SetEditWidth(int nWidth, int nHeight);

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int value);
    void SetTop(int value);
    void SetWidth(int value);
    void SetHeight(int value);

    TColor Color() const { return FColor; }
    void SetColor(TColor clEdge);
    TColor BorderColor() const { return FBorderColor; }
    void SetEdgeColor(TColor clEdge);
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& Value, const QColor& color);
    void SetSplitColor(const QColor& color);
    void SetLeftOffset(int leftOffset);
    void SetEditCallBack(EDITCHANGE_CALLBACK callback) { FEditChange = std::move(callback); }

    bool Millisecond() const { return FbMillisecond; }
    void SetMillisecond(bool value) { FbMillisecond = value; }
    bool IsCallBack() const { return FIsCallBack; }
    void SetIsCallBack(bool value) { FIsCallBack = value; }
    bool Enabled() const;
    void SetEnabled(bool value);
    bool Visible() const { return FbVisible; }
    void SetVisible(bool value);

    // Seconds, or milliseconds (hundredths x 10) with the hundredths part.
    void SetTime(qint64 nTime);
    qint64 GetTime() const;

    QLineEdit* FEdtHour = nullptr;
    QLineEdit* FEdtMinute = nullptr;
    QLineEdit* FEdtSecond = nullptr;
    QLineEdit* FEdtMillisecond = nullptr;
    TRdImageButton* FBtnUp = nullptr;
    TRdImageButton* FBtnDown = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ResizeControls();
    QLineEdit* makeEdit(QWidget* parent);
    QLabel* makeSeparator(QWidget* parent, const QString& text);
    TRdImageButton* makeButton(QWidget* parent, const QString& pictureSet);
    TimeField fieldOf(const QLineEdit* edit) const;
    void writeQuiet(QLineEdit* edit, const QString& text);
    void notify();

    void EditClick(QLineEdit* edit);
    bool EditKeyPress(QKeyEvent* event);
    void EditChange(QLineEdit* edit);
    void EditExit(QLineEdit* edit);
    void BtnUpClick();
    void BtnDownClick();
    void stepCurrent(bool up);

    QWidget* FspBottom = nullptr;
    QLabel* FImgTimeEditBk = nullptr;
    QLabel* FImgBtnBk = nullptr;
    int FEditWidth;
    int FEditHeight;
    QLineEdit* FCurrentEdit = nullptr;
    QLabel* FLblSlipt1 = nullptr;
    QLabel* FLblSlipt2 = nullptr;
    QLabel* FLblSlipt3 = nullptr;
    bool FbMillisecond = false;
    bool FIsCallBack = true;
    EDITCHANGE_CALLBACK FEditChange;
    TColor FColor = 0xFFFFFF;
    TColor FBorderColor = 0xCFCFCF;
    QFont FFont;
    QColor FFontColor = Qt::black;
    bool FbVisible = true;
    int FLeftOffset = 20;
    QString m_LastValue;
};
