#pragma once
// Names of the usage events the timeline sends. The tracker only logs them (see
// tracking/Tracking.h); these functions decide whether an event is sent and its text.
#include "core/UIStructAndFunction.h"

#include <QString>

namespace tl {

// The task sent when an online material is added: kind prefix + material id + "_添加";
// empty (nothing is sent) for kinds without a prefix, local files among them.
QString AddMaterialUsageTask(const TMaterialNetInfo& info);

// Sends a usage task (UTF-8) on the tracking instance; an empty name sends nothing.
void SendUsageTask(const QString& name);

} // namespace tl
