#include "ConvertWindow.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const conv::TOperation kChoices[] = {
    conv::TOperation::Convert,  conv::TOperation::Split,        conv::TOperation::Join,
    conv::TOperation::Compress, conv::TOperation::WatermarkAdd, conv::TOperation::WatermarkRemove,
    conv::TOperation::Crop,     conv::TOperation::Gif,          conv::TOperation::Sound};
QString outputSuffix(conv::TOperation op) {
    switch (op) {
    case conv::TOperation::Gif:
        return QStringLiteral("gif");
    case conv::TOperation::Sound:
        return QStringLiteral("mp3");
    default:
        return QStringLiteral("mp4");
    }
}
} // namespace

TConvertWindow::TConvertWindow(conv::TOperation op, const QString& file) {
    setWindowTitle(QStringLiteral("Vantelo converter"));
    auto* layout = new QVBoxLayout(this);
    m_op = new QComboBox(this);
    for (conv::TOperation o : kChoices)
        m_op->addItem(conv::OperationName(o), int(o));
    if (op == conv::TOperation::Text2Video) {
        // Text to video needs the editor's project writer; the window says so instead of failing later.
        layout->addWidget(
            new QLabel(QStringLiteral("Text to video is not available in this converter."), this));
    }
    m_op->setCurrentIndex(std::max(0, m_op->findData(int(op))));
    m_inputs = new QListWidget(this);
    if (!file.isEmpty())
        m_inputs->addItem(file);
    auto* add = new QPushButton(QStringLiteral("Add file…"), this);
    connect(add, &QPushButton::clicked, this, [this] {
        for (const QString& f : QFileDialog::getOpenFileNames(this))
            m_inputs->addItem(f);
        suggestOutput();
    });
    auto* form = new QFormLayout;
    m_output = new QLineEdit(this);
    m_start = new QLineEdit(QStringLiteral("0"), this);
    m_end = new QLineEdit(QStringLiteral("0"), this);
    m_rect = new QLineEdit(QStringLiteral("0:0:1:1"), this);
    form->addRow(QStringLiteral("Operation"), m_op);
    form->addRow(QStringLiteral("Output"), m_output);
    form->addRow(QStringLiteral("Split from (s)"), m_start);
    form->addRow(QStringLiteral("Split to (s, 0: end)"), m_end);
    form->addRow(QStringLiteral("Area L:T:R:B"), m_rect);
    m_run = new QPushButton(QStringLiteral("Start"), this);
    m_status = new QLabel(this);
    layout->addWidget(m_inputs);
    layout->addWidget(add);
    layout->addLayout(form);
    layout->addWidget(m_run);
    layout->addWidget(m_status);
    connect(m_run, &QPushButton::clicked, this, &TConvertWindow::start);
    connect(m_op, &QComboBox::currentIndexChanged, this, &TConvertWindow::suggestOutput);
    suggestOutput();
    resize(520, 420);
}

TConvertWindow::~TConvertWindow() {
    if (m_worker.joinable())
        m_worker.join();
}

void TConvertWindow::suggestOutput() {
    if (m_inputs->count() == 0)
        return;
    const QFileInfo in(m_inputs->item(0)->text());
    const auto op = conv::TOperation(m_op->currentData().toInt());
    m_output->setText(in.absoluteDir().filePath(in.completeBaseName() + QLatin1Char('_') +
                                                conv::OperationName(op) + QLatin1Char('.') +
                                                outputSuffix(op)));
}

void TConvertWindow::start() {
    if (m_busy)
        return;
    conv::TJob job;
    job.op = conv::TOperation(m_op->currentData().toInt());
    for (int i = 0; i < m_inputs->count(); ++i)
        job.inputs << m_inputs->item(i)->text();
    job.output = m_output->text();
    job.startUs = qint64(m_start->text().toDouble() * 1e6);
    job.endUs = qint64(m_end->text().toDouble() * 1e6);
    const QStringList r = m_rect->text().split(QLatin1Char(':'));
    if (r.size() == 4)
        job.rect = {r[0].toFloat(), r[1].toFloat(), r[2].toFloat(), r[3].toFloat()};
    if (job.op == conv::TOperation::WatermarkAdd)
        job.picture = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("*.png"));
    if (m_worker.joinable())
        m_worker.join();
    m_busy = true;
    m_run->setEnabled(false);
    m_status->setText(QStringLiteral("Working…"));
    m_worker = std::thread([this, job] {
        QString error;
        const bool ok = conv::RunJob(job, error);
        QMetaObject::invokeMethod(
            this, [this, ok, error] { finished(ok, error); }, Qt::QueuedConnection);
    });
}

void TConvertWindow::finished(bool ok, const QString& error) {
    m_busy = false;
    m_run->setEnabled(true);
    m_status->setText(ok ? QStringLiteral("Done: ") + m_output->text() : QStringLiteral("Failed: ") + error);
}
