# Plants one file at a time into a small tree of its own and runs the layering check on it: each
# planted fault must fail the check and be named in its message, and each allowed case must pass.
# This shows that the check catches what it is there for (a check that never fails proves nothing).
# Run: cmake -DCHECK=<CheckLayering.cmake> -DWORK=<scratch folder> -P PlantedFaults.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT CHECK OR NOT WORK)
  message(FATAL_ERROR "CHECK and WORK must be set")
endif()

# Cases: name | planted file (from the tree's root) | its text | PASS or FAIL.
set(cases
  "engine include in a subsystem|src/text/Planted.h|#include \"videoengine/VideoEngine.h\"|FAIL"
  "engine include in core|src/core/Planted.h|#include \"videoengine/VideoEngine.h\"|FAIL"
  "player view in the shell|src/shell/Planted.cpp|#include \"videoengine/widget/PlayerWidget.h\"|FAIL"
  "new file in a folder still being cleared|src/timeline/Planted.cpp|#include \"videoengine/VideoEngine.h\"|FAIL"
  "engine routine in the clip panel|src/clipedit/Planted.cpp|void f() { rdVEPreviewRefresh(nullptr) }|FAIL"
  "engine routine through a pointer|src/shell/Planted.cpp|void f(B* b) { b->rdVEPreviewSeek(0) }|FAIL"
  "include pointing up a layer|src/core/Planted.h|#include \"shell/MainFrm.h\"|FAIL"
  "engine include in the engine room|src/engine/Planted.h|#include \"videoengine/VideoEngine.h\"|PASS"
  "engine include in the export|src/export/Planted.cpp|#include \"videoengine/VideoEngine.h\"|PASS"
  "engine include in the media room|src/media/Planted.cpp|#include \"videoengine/VideoEngine.h\"|PASS"
  "engine routine named in a comment|src/shell/Planted.cpp|// the bridge calls rdVEPreviewRefresh for us|PASS"
  "a program's own verb of a similar name|src/shell/Planted.cpp|void f(B* b) { b->RedrawPreview() }|PASS"
  "text place written by a panel|src/text/Planted.cpp|void f(T* item) { item->ArrTextInfo[0].rcPos = r }|FAIL"
  "equalizer written by a window|src/clipedit/Planted.cpp|void f(T* item) { item->m_ArrayAudioEQData = g }|FAIL"
  "edit record written through its getter|src/shell/Planted.cpp|void f(T* i) { i->VideoEditInfo()->nAudioEQType = 2 }|FAIL"
  "record setter called by the project|src/project/Planted.cpp|void f(T* item) { item->SetrcMediaPos(rc) }|FAIL"
  "texts appended by the bridge|src/engine/Planted.cpp|void f(T* item) { item->ArrTextInfo.append(t) }|FAIL"
  "record written by the timeline's editor|src/timeline/Planted.cpp|void f(T* item) { item->ArrTextInfo[0].rcPos = r }|PASS"
  "a working copy of the texts|src/text/Planted.cpp|void f(T* item) { TArrTextInfo texts = item->ArrTextInfo }|PASS"
  "a text of the record taken to be changed|src/text/Planted.cpp|void f(T* item) { TTextInfo& t = item->ArrTextInfo[i] }|FAIL"
  "a record compared|src/shell/Planted.cpp|bool f(T* item) { return item->m_NowTypeName == n }|PASS"
  "a record write in a comment|src/clipedit/Planted.cpp|// once item->m_ArrayAudioEQData = g was written here|PASS"
  "a caption handle of the engine|src/engine/Planted.cpp|void f(T* item) { item->ArrTextInfo[0].hCap = h }|PASS"
  "selected keyframe moved by a panel|src/clipedit/Planted.cpp|void f(T* it) { it->m_PkeyMainData->fKeyFrameLeft = 0 }|FAIL"
  "keyframe turned on the player|src/player/Planted.cpp|void f(T* it) { it->m_KeyMainDataList[0]->FrameParam.angle = 90 }|FAIL"
  "keyframe reached by at()|src/shell/Planted.cpp|void f(T* it) { it->m_KeyMainDataList.at(i)->KeyFrameScale = 5000 }|FAIL"
  "selected keyframe replaced whole|src/clipedit/Planted.cpp|void f(T* it) { *it->m_PkeyMainData = k }|FAIL"
  "keyframe taken to be changed|src/clipedit/Planted.cpp|void f(T* it) { if (KEYFRAME_DATA* k = it->m_PkeyMainData) g(k) }|FAIL"
  "keyframes walked to be changed|src/player/Planted.cpp|void f(T* it) { for (KEYFRAME_DATA* k : it->m_KeyMainDataList) g(k) }|FAIL"
  "keyframe added to an item's list|src/clipedit/Planted.cpp|void f(T* it) { AddKeyFrame(it->m_KeyMainDataList, k) }|FAIL"
  "keyframe deleted from an item|src/clipedit/Planted.cpp|void f(T* it) { it->RemoveFrameKeyByIndex(0) }|FAIL"
  "keyframes of an item emptied|src/shell/Planted.cpp|void f(T* it) { it->m_KeyMainDataList.clear() }|FAIL"
  "keyframes of an item replaced|src/clipedit/Planted.cpp|void f(T* it) { it->SetKeyFrames(v) }|FAIL"
  "keyframe written by the timeline's editor|src/timeline/Planted.cpp|void f(T* it) { it->m_PkeyMainData->fKeyFrameTop = 0 }|PASS"
  "a keyframe read through a const pointer|src/player/Planted.cpp|void f(T* it) { const KEYFRAME_DATA* k = it->m_PkeyMainData }|PASS"
  "keyframes walked to be read|src/project/Planted.cpp|void f(T* it) { for (const KEYFRAME_DATA* k : it->m_KeyMainDataList) g(k) }|PASS"
  "a copy of the keyframes changed|src/clipedit/Planted.cpp|void f(std::vector<KEYFRAME_DATA>& v) { v[0].FrameParam.angle = 90 }|PASS"
  "a keyframe compared|src/shell/Planted.cpp|bool f(T* it) { return it->m_PkeyMainData->KeyFrameScale == 10000 }|PASS"
  "a keyframe selected|src/clipedit/Planted.cpp|void f(T* it) { it->SelectedFrameKey(0) }|PASS"
  "a settings file saved by its own QSaveFile|src/project/Planted.cpp|void f() { QSaveFile out(path) }|FAIL"
  "QSaveFile included by a tool|tools/convert/Planted.cpp|#include <QSaveFile>|FAIL"
  "QSaveFile in a platform library|platform/updater/Planted.cpp|#include <QSaveFile>|FAIL"
  "QSaveFile named in a comment|src/core/Planted.cpp|// once written with QSaveFile, which hid a full disk|PASS"
)

set(failures "")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 planted)
  list(GET fields 2 text)
  list(GET fields 3 expected)
  # A fresh tree: a platform engine library, and one clean file in each folder the cases use.
  set(root ${WORK}/tree)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/platform/videoengine/VideoEngine.h "#pragma once\n")
  file(WRITE ${root}/platform/videoengine/widget/PlayerWidget.h "#include \"videoengine/VideoEngine.h\"\n")
  foreach(folder IN ITEMS core widgets text shell clipedit timeline engine export media)
    file(WRITE ${root}/src/${folder}/Clean.h "#pragma once\n#include \"core/Clean.h\"\n")
  endforeach()
  file(WRITE ${root}/${planted} "${text}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "FAIL")
    string(FIND "${err}" "${planted}" named)
    if(result EQUAL 0)
      string(APPEND failures "  ${name}: the check passed with ${planted} planted\n")
    elseif(named EQUAL -1)
      string(APPEND failures "  ${name}: the check failed without naming ${planted}:\n${err}\n")
    endif()
  elseif(NOT result EQUAL 0)
    string(APPEND failures "  ${name}: the check failed on an allowed file:\n${err}\n")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK}/tree)

if(failures)
  message(FATAL_ERROR "The layering check missed or misjudged planted files:\n${failures}")
endif()
list(LENGTH cases count)
message(STATUS "The layering check judged all ${count} planted files right")
