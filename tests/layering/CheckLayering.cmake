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
set(ENGINE_FOLDERS engine export media)
set(ENGINE_INCLUDE_KNOWN
  src/player/PlaySpeed.h
  src/player/PlayerUpLayerFrm.cpp
  src/timeline/DropRules.cpp
  src/timeline/Keyframes.cpp
  src/timeline/Keyframes.h
  src/timeline/RefreshTimeLineThread.cpp
  src/timeline/TimelineEditorSplit.cpp
  src/timeline/TimelineEngine.h
)
set(ENGINE_ROUTINE_KNOWN
  src/player/PlaySpeed.cpp
  src/player/PlayerPanel.cpp
  src/player/PlayerUpLayerFrm.cpp
  src/player/PreviewTransport.cpp
  src/timeline/DropRules.cpp
  src/timeline/ImageVideoEngine.cpp
  src/timeline/RefreshTimeLineThread.cpp
  src/timeline/TimelineEditorAdd.cpp
  src/timeline/TimelineEditorDrop.cpp
  src/timeline/TimelineEditorSplit.cpp
  src/timeline/TimelineEditorTrans.cpp
  src/timeline/TimelineEngine.h
  src/timeline/TimelineView.cpp
  src/timeline/TrackSwitches.cpp
)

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

if(faults)
  message(FATAL_ERROR "Includes that point up a layer or reach the engine outside its bridge:\n${faults}")
endif()
message(STATUS "Every include points to its own layer or one below; the engine stays in its bridge")
