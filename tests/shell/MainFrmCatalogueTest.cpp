// The main window loads the online catalogue after start-up, from a real HTTP server on
// 127.0.0.1 named by the product file, and stops its loaders on exit.
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "core/ProductInfo.h"
#include "media/NetCatalogueServer.h"
#include "media/NetMaterialCache.h"
#include "media/NetMaterialLoaders.h"
#include "shell/MainFrm.h"
#include "shell/StartWindowAnswerer.h"
#include "support/ShellTestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace MainFrmCatalogueTest_cpp {

using testsupport::HttpReply;
using testsupport::HttpRequest;

TEST(MainFrmCatalogue, StartUpLoadsEveryKindFromTheConfiguredServer) {
    IsolatedUserFolders folders;
    EnsureTestApp();
    g_strLangFile.clear();
    mdtest::NetCatalogueServer server;
    mdtest::serveOneOfEverything(server);
    const std::string base = server.baseUrl().toStdString();
    const QString savedIni = g_strProductIni;
    g_strProductIni = folders.path() + "/Product.ini";
    writeTextFile(g_strProductIni, "[Product]\nCatalogueServer=" + QByteArray::fromStdString(base) + "\n");

    StartWindowAnswerer answerer(true);
    auto* w = new TfrmMain(QStringList());
    ASSERT_NE(w->m_netMaterials, nullptr);
    // The loopback server counts as online whatever the machine's interfaces say.
    w->m_netMaterials->SetOnlineCheck([] { return true; });
    QSignalSpy done(w->m_netMaterials, &TNetMaterialLoaders::AllMaterialFinished);
    w->FormShow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 30000));
    const auto categories = server.requestsTo("/api/v2/category");
    ASSERT_FALSE(categories.empty());
    EXPECT_EQ(categories[0].body,
              "{\"type\": \"text\",\"version\":\"" + g_strProductVersion.toStdString() + "\"}");
    EXPECT_EQ(categories[0].header("X-Product"), kProductNumber);
    for (int kind : {1, 2, 3, 4, 7, 10, 21, 22, 23, 24})
        EXPECT_FALSE(w->m_netMaterials->Tiles(kind).isEmpty()) << kind;
    EXPECT_EQ(GetCachedDataCount(GetConfigDir() + "Net Materials/Text/category.json"), 1);

    // A loader still waiting at exit is stopped and joined with the window.
    server.setOverride([](const HttpRequest&) { return HttpReply{200, "", "", true}; });
    ASSERT_TRUE(w->m_netMaterials->StartMaterialLoader(2, true, -1));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server.requestsTo("/api/v2/category").size() == categories.size() + 1; }, 10000));
    w->popFile_ExitAppClick(nullptr);
    delete w;
    g_strProductIni = savedIni;
}

} // namespace MainFrmCatalogueTest_cpp
