#pragma once
// The main window with a library whose catalogue cache an earlier run left: one category per
// online kind with two materials each, on disk except the transition "Wipe", which the test's
// HTTP server on 127.0.0.1 holds; music has one piece. CatalogueWindow also names that server as
// the catalogue server, so that the kinds load from it (its replies fall back to the cache).
#include "core/FolderUtils.h"
#include "core/ProductInfo.h"
#include "media/LocalMediaList.h"
#include "media/NetCatalogueServer.h"
#include "media/NetFavorites.h"
#include "media/NetMaterialCache.h"
#include "media/NetMaterialLoaders.h"
#include "media/NetMaterialPanel.h"
#include "media/ZipMaker.h"
#include "shell/EditingWindow.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>

namespace editing {

inline void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QByteArray pictureBytes(QColor c) {
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(c);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct LibraryWindow : EditingWindow {
    mdtest::NetCatalogueServer server;
    QString root;

    // The cache as an earlier run left it: one category per kind and two materials, on disk
    // except "Wipe", which the server holds.
    void SetUp() override {
        g_strLangFile.clear();
        root = GetConfigDir() + "Net Materials/";
        const QString base = server.baseUrl();
        const QByteArray shader = "void main(){}";
        struct KindFiles {
            int kind;
            QString names[2];
            std::function<void(const QString& folder, const QString& name)> make;
        };
        const QList<KindFiles> kinds = {
            {1, {"Title", "Lower"}, [](const QString& f, const QString&) { put(f + "config.json", "{}"); }},
            {2, {"Warm", "Cold"}, [&](const QString& f, const QString& n) { put(f + n + ".frag", shader); }},
            {3,
             {"Leaves", "Snow"},
             [](const QString& f, const QString&) { put(f + "a.png", pictureBytes(Qt::green)); }},
            {7,
             {"Fade", "Wipe"},
             [&](const QString& f, const QString& n) {
                 if (n == "Fade")
                     put(f + n + ".frag", shader);
             }},
            {10,
             {"Star", "Heart"},
             [](const QString& f, const QString&) { put(f + "s.png", pictureBytes(Qt::yellow)); }},
            {24, {"Shake", "Glow"}, [](const QString& f, const QString&) { put(f + "config.json", "{}"); }},
            // Openings and backgrounds: a picture named after the material.
            {22,
             {"Dawn", "Dusk"},
             [](const QString& f, const QString& n) { put(f + n + ".png", pictureBytes(Qt::blue)); }},
            {21,
             {"Sky", "Sea"},
             [](const QString& f, const QString& n) { put(f + n + ".png", pictureBytes(Qt::cyan)); }},
        };
        for (const KindFiles& k : kinds) {
            const QString folder = MaterialCacheFolder(root, k.kind);
            put(folder + "category.json", mdtest::reply({QJsonObject{{"id", 1}, {"name", "Basic"}}}));
            QJsonArray list;
            for (const QString& name : k.names) {
                list.append(QJsonObject{
                    {"name", name}, {"id", "id_" + name}, {"file_package", base + "/p/" + name + ".zip"}});
                k.make(MaterialLocalPath(root, k.kind, MaterialFolderName(k.kind, "1", name)), name);
            }
            put(folder + "SaveList_1.json", mdtest::reply(list));
        }
        // Music: one category, one piece whose file is in the cache.
        const QString music = MaterialCacheFolder(root, 4);
        put(music + "category_cloud_music.json",
            mdtest::reply({QJsonObject{{"id", 8}, {"name", "Calm"}, {"count", 1}}}));
        const QString url = base + "/a/tone.wav";
        put(music + "SaveList_8.json",
            mdtest::reply({QJsonObject{{"name", "Tone"}, {"id", "mu1"}, {"file", url}}}));
        QFile::copy(media().tone, MaterialLocalPath(root, 4, url));
        server.setFile("/p/Wipe.zip", "application/zip",
                       mdtest::makeZip({{"Wipe.frag", QByteArray(30000, ' ') + shader}}).toStdString());
        prepareCache();
        EditingWindow::SetUp();
        // The tests' own connection: downloads reach the server on 127.0.0.1.
        w->SetNetworkCheck([this] { return online; });
    }
    bool online = true;
    // A test's own changes to the cache and the server before the window starts (and loads).
    virtual void prepareCache() {}
    // The library shows what the cache holds and the server sends: the program's starter set,
    // which it lists beside them always (MainFrmStarterMaterialsTest), is left out here.
    void beforeShow() override {
        w->m_netMaterials->SetConfigSource([] {
            TNetMaterialConfig c = DefaultNetMaterialConfig();
            c.strStarterRoot.clear();
            return c;
        });
    }

    QLabel* tabLabel(const char* name) { return w->pnMaterial_Left->findChild<QLabel*>(name); }
    TNetMaterialPanel* panel(int kind) { return w->NetMaterialPanel(kind); }
    int tileNamed(int kind, const QString& name) {
        const auto tiles = w->m_netMaterials->Tiles(kind);
        for (int i = 0; i < tiles.size(); ++i)
            if (tiles[i].info.strName == name)
                return i;
        return -1;
    }
    // The tab shows its tiles once its kind has loaded.
    void clickTab(const char* label, int index, int kind, int tiles) {
        SCOPED_TRACE(label);
        QTest::mouseClick(tabLabel(label), Qt::LeftButton);
        EXPECT_EQ(w->m_nTabIndex, index);
        for (int t = 0; t < TfrmMain::kLibraryTabCount; ++t)
            EXPECT_EQ(w->LibraryTabPanel(t)->isVisible(), t == index) << t;
        ASSERT_TRUE(QTest::qWaitFor([&] { return int(panel(kind)->ShownTiles().size()) == tiles; }, 15000))
            << panel(kind)->ShownTiles().size();
        // Labels answer once the kind's load has ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->m_netMaterials->IsKindLoading(kind); }, 15000));
    }
};

// The same window with the test's server named as the catalogue server in the product file.
struct CatalogueWindow : LibraryWindow {
    QTemporaryDir productDir;
    QString savedProductIni;
    void SetUp() override {
        savedProductIni = g_strProductIni;
        g_strProductIni = productDir.filePath("Product.ini");
        QFile ini(g_strProductIni);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Product]\nCatalogueServer=" + server.baseUrl().toUtf8() + "\n");
        ini.close();
        LibraryWindow::SetUp();
        w->m_netMaterials->SetOnlineCheck([] { return true; });
    }
    void TearDown() override {
        LibraryWindow::TearDown();
        g_strProductIni = savedProductIni;
    }
};

} // namespace editing
