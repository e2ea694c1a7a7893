#pragma once
// What the timeline asks of the main window: language texts and toasts. The other questions
// keep their neutral answers until the panels behind them exist.
#include "timeline/TimelineEngine.h"

class QWidget;

class TMainTimelineHost : public TimelineHost {
public:
    explicit TMainTimelineHost(QWidget* mainWindow) : m_mainWindow(mainWindow) {}
    QString ReadText(const QString& key) override;
    void ShowToast(const QString& text, int nTop) override;
    void SetProjectChanged() override;
    void SetProjectCover(const QString& project, const QString& file, const QString& recentList) override;

private:
    QWidget* m_mainWindow;
};
