# Fails when a source file includes a header from a layer above its own.
# Layers, bottom up: platform/ libraries, core, widgets, the subsystems, shell, app. A folder may
# include its own layer and those below; subsystems may include each other (their targets' links
# keep that acyclic). The engine's C interface is reached only through the engine bridge (below).
# Run: cmake -DROOT=<checkout> -P CheckLayering.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(PLATFORM_FOLDERS)
file(GLOB platform_dirs LIST_DIRECTORIES true ${ROOT}/platform/*)
foreach(dir IN LISTS platform_dirs)
  if(IS_DIRECTORY ${dir})
    get_filename_component(name ${dir} NAME)
    list(APPEND PLATFORM_FOLDERS ${name})
  endif()
endforeach()

function(layer_of folder out)
  if(folder IN_LIST PLATFORM_FOLDERS)
    set(${out} 0 PARENT_SCOPE)
  elseif(folder STREQUAL "core")
    set(${out} 1 PARENT_SCOPE)
  elseif(folder STREQUAL "widgets")
    set(${out} 2 PARENT_SCOPE)
  elseif(folder STREQUAL "shell")
    set(${out} 4 PARENT_SCOPE)
  elseif(folder STREQUAL "app")
    set(${out} 5 PARENT_SCOPE)
  else()
    set(${out} 3 PARENT_SCOPE) # a subsystem
  endif()
endfunction()

set(faults "")
foreach(root_name IN ITEMS src platform)
  file(GLOB_RECURSE sources ${ROOT}/${root_name}/*.h ${ROOT}/${root_name}/*.cpp ${ROOT}/${root_name}/*.c)
  foreach(file IN LISTS sources)
    file(RELATIVE_PATH rel ${ROOT}/${root_name} ${file})
    string(REGEX REPLACE "/.*" "" from ${rel})
    if(root_name STREQUAL "platform")
      set(from_layer 0)
    else()
      layer_of(${from} from_layer)
    endif()
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([A-Za-z0-9_]+)/.*" "\\1" to ${line})
      set(known FALSE)
      if(to IN_LIST PLATFORM_FOLDERS OR EXISTS ${ROOT}/src/${to})
        set(known TRUE)
      endif()
      if(NOT known OR to STREQUAL from)
        continue()
      endif()
      layer_of(${to} to_layer)
      if(root_name STREQUAL "platform" AND NOT to IN_LIST PLATFORM_FOLDERS)
        set(to_layer 9) # a platform library never reaches into the program
      endif()
      if(to_layer GREATER from_layer)
        string(STRIP "${line}" line)
        string(APPEND faults "  ${root_name}/${rel}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()


# The engine's C interface belongs to the engine bridge: outside src/engine, src/export and
# src/media (the bridge and the previews' facade, the export's own virtual video, the media probes
# and the audio preview) no file includes an engine header (videoengine/..., the player view
# included) or names an engine routine (rdVE...). The files listed here still do and are to move
# behind the bridge; the lists only shrink. A file not listed that includes the engine or calls one
# of its routines fails the check. (platform/ libraries are below the program and not checked here.)
# Both lists are empty now; a file that needs a place on them moves behind the bridge instead.
set(ENGINE_FOLDERS engine export media)
set(ENGINE_INCLUDE_KNOWN)
set(ENGINE_ROUTINE_KNOWN)

file(GLOB_RECURSE program_sources ${ROOT}/src/*.h ${ROOT}/src/*.cpp)
foreach(file IN LISTS program_sources)
  file(RELATIVE_PATH rel ${ROOT} ${file})
  string(REGEX REPLACE "^src/([^/]+)/.*" "\\1" folder ${rel})
  if(folder IN_LIST ENGINE_FOLDERS)
    continue()
  endif()
  file(STRINGS ${file} engine_includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"videoengine/")
  if(engine_includes AND NOT rel IN_LIST ENGINE_INCLUDE_KNOWN)
    list(GET engine_includes 0 line)
    string(STRIP "${line}" line)
    string(APPEND faults "  ${rel}: ${line} (the engine is the engine bridge's)\n")
  endif()
  file(STRINGS ${file} engine_calls REGEX "(^|[^A-Za-z0-9_])rdVE[A-Za-z0-9_]+[ \t]*\\(")
  if(engine_calls AND NOT rel IN_LIST ENGINE_ROUTINE_KNOWN)
    list(GET engine_calls 0 line)
    string(STRIP "${line}" line)
    string(APPEND faults "  ${rel}: ${line} (an engine routine outside the engine bridge)\n")
  endif()
endforeach()

# The timeline's editor (src/timeline) is the one writer of the item records: outside src/timeline
# no line assigns a record field of an item (its texts, place, timing, edit record, equalizer,
# keyframes), changes its texts' or keyframes' list, or calls a setter of its records; a panel
# hands its values to an editor verb instead. A keyframe of an item is written through the item's
# selected one (m_PkeyMainData->...) or its list (m_KeyMainDataList[i]->...), or through a pointer
# or reference taken to either that is not const; a copy of the keyframes (KeyFramesCopy) is the
# panels' to change. Comment lines and the engine's caption handles (hCap, the bridge's own) are
# not record writes. The files listed here may, each for the reason given; the list only shrinks.
set(RECORD_FIELDS "ArrTextInfo|m_ArrayAudioEQData|m_ArrayCustomData|m_NowTypeName|m_NowAudioEQTypeCount|m_ArrayFrequency|FrcMediaPos|FVideoItem|FpVideoEditInfo|m_KeyMainDataList")
set(RECORD_SETTERS "SetVideoEditInfo|SetrcMediaPos|SetKeyFrames|GetKeyFrameData|RemoveFrameKeyByIndex|CheckFrameKey|SetAudioEq|RestoreTextInfo|RestoreVideoItem|RestoreVideoEdit|RefreshVideoInfo")
set(KEYFRAME_OF_ITEM "(->|\\.)(m_PkeyMainData|m_KeyMainDataList(\\[[^=;]*\\]|\\.(at|first|last|front|back|value)[ \t]*\\([^=;]*\\)))")
set(RECORD_WRITES
  "(->|\\.)(${RECORD_FIELDS})(\\[[^=;]*\\])?(\\.[A-Za-z_]+)*[ \t]*[-+*/|&]?=[^=]"
  "VideoEditInfo\\(\\)->[A-Za-z_.]+(\\[[^=;]*\\])?[ \t]*[-+*/|&]?=[^=]"
  "(->|\\.)(${RECORD_SETTERS})[ \t]*\\("
  "(->|\\.)ArrTextInfo\\.(append|clear|removeAt|insert|push_back|replace|resize|removeIf|erase)[ \t]*\\("
  "TTextInfo[ \t]*&[ \t]*[A-Za-z_]+[ \t]*=[^=;]*(->|\\.)ArrTextInfo\\[[^=;]*\\]"
  "${KEYFRAME_OF_ITEM}->[A-Za-z_.]+(\\[[^=;]*\\])?[ \t]*[-+*/|&]?=[^=]"
  "\\*[ \t]*[A-Za-z_()]+${KEYFRAME_OF_ITEM}[ \t]*=[^=]"
  "(->|\\.)m_KeyMainDataList\\.(append|clear|removeAt|takeAt|take|insert|takeIf|push_back|replace|erase)[ \t]*\\("
  "(insertKeyFrame|AddKeyFrame)[ \t]*\\([^,;]*(->|\\.)m_KeyMainDataList")
# A keyframe of an item (or its list) taken to be changed: a pointer or reference that is not const.
set(KEYFRAME_TAKEN "(KEYFRAME_DATA|KEYFRAME_OTHER_DATA|auto|TKeyFrameList)[ \t]*[*&][ \t]*[A-Za-z_]+[ \t]*[=:][^=;]*(->|\\.)(m_PkeyMainData|m_KeyMainDataList)")
set(RECORD_WRITE_KNOWN
  # builds a loaded project's new items (on no row yet) and hands them to TimelineEditor::LoadRows
  src/project/ProjectTimelineBinding.cpp
  # the library's tiles (TImageEx), not timeline items
  src/media/LocalMediaList.cpp
  src/media/NetMaterialPanel.cpp)
foreach(file IN LISTS program_sources)
  file(RELATIVE_PATH rel ${ROOT} ${file})
  if(rel MATCHES "^src/timeline/" OR rel IN_LIST RECORD_WRITE_KNOWN)
    continue()
  endif()
  file(STRINGS ${file} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*//" OR line MATCHES "\\.hCap[ \t]*=")
      continue()
    endif()
    set(patterns ${RECORD_WRITES})
    if(NOT line MATCHES "const[ \t]+(P?KEYFRAME_(OTHER_)?DATA|auto|TKeyFrameList)")
      list(APPEND patterns "${KEYFRAME_TAKEN}")
    endif()
    foreach(pattern IN LISTS patterns)
      if(line MATCHES "${pattern}")
        string(STRIP "${line}" line)
        string(APPEND faults "  ${rel}: ${line} (an item record is written by the timeline's editor only)\n")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()

# Every file the program and its tools write whole goes through the one checked writer
# (src/core/WholeFileWriter.*, unbuffered system calls): no file opens a QSaveFile, whose buffered
# small writes report success on a full disk. Comment lines do not count.
file(GLOB_RECURSE writer_sources ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp
  ${ROOT}/tools/*.h ${ROOT}/tools/*.cpp)
foreach(file IN LISTS writer_sources)
  file(RELATIVE_PATH rel ${ROOT} ${file})
  file(STRINGS ${file} save_files REGEX "QSaveFile")
  foreach(line IN LISTS save_files)
    if(line MATCHES "^[ \t]*//")
      continue()
    endif()
    string(STRIP "${line}" line)
    string(APPEND faults "  ${rel}: ${line} (files are replaced through core/WholeFileWriter.h)\n")
    break()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that point up a layer, reach the engine outside its bridge, write an item record outside the timeline's editor, or replace a file outside the one writer:\n${faults}")
endif()
message(STATUS "Every include points to its own layer or one below; the engine stays in its bridge; only the timeline's editor writes item records; files are replaced by the one writer")
