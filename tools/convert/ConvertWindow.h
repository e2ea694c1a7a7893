#pragma once
// The converter's window: the operation, the input files, the output file, and Start. The job
// runs off the window's thread; the window says how it ended.
#include "ConvertJob.h"

#include <QWidget>
#include <atomic>
#include <thread>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TConvertWindow : public QWidget {
    Q_OBJECT
public:
    TConvertWindow(conv::TOperation op, const QString& file);
    ~TConvertWindow() override;
    bool busy() const { return m_busy; }

private:
    void start();
    void finished(bool ok, const QString& error);
    void suggestOutput();

    QComboBox* m_op = nullptr;
    QListWidget* m_inputs = nullptr;
    QLineEdit* m_output = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_end = nullptr;
    QLineEdit* m_rect = nullptr;
    QPushButton* m_run = nullptr;
    QLabel* m_status = nullptr;
    std::thread m_worker;
    std::atomic<bool> m_busy{false};
};
