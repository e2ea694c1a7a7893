#pragma once
// A shipped output format's settings as the export dialog fills them in, for the suites that
// export through the export's own job.
#include "core/DataPaths.h"
#include "export/FormatParamModel.h"

#include <QSize>
#include <QString>
#include <gtest/gtest.h>

namespace exporttest {

// The settings of the format <name>.pf the program ships, its defaults taken as the dialog takes
// them.
inline TVideoParam shippedFormat(const QString& name) {
    int32_t aspect = 0, rate = 0, vrate = 0;
    QSize custom;
    bool hasCustom = false;
    TVideoParam param;
    ex::FormatParamModel model({aspect, custom, rate, vrate, hasCustom}, param);
    EXPECT_TRUE(model.LoadFormatParam(ProgramDataDir() + "pf/" + name + ".pf")) << name.toStdString();
    model.SetDefaultParam();
    model.SaveParamFromeCtrl();
    return param;
}

} // namespace exporttest
