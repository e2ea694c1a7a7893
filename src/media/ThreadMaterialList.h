#pragma once
// The loader of the media list file: reads and checks the entries on a worker (probing only
// what the file lacks, building the tile pictures) and queues each tile to the list on the GUI
// thread, in file order, then the end of the load.
#include <QString>
#include <QThread>

class TLocalMediaList;

class ThreadMaterialList : public QThread {
    Q_OBJECT
public:
    ThreadMaterialList(TLocalMediaList* list, const QString& listFile, const QString& configDir);

protected:
    void run() override;

private:
    TLocalMediaList* m_list;
    QString m_listFile;
    QString m_configDir;
};
