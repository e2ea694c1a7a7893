#pragma once
// The video engine reports through a handler of its own, so that it does not depend on the
// program's log. Here its notes join the program's trace and its warnings and errors reach the
// terminal, as the program's own do.
namespace eb {
void RouteEngineMessagesToLog();
} // namespace eb
