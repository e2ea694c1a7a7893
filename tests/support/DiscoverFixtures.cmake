# CTest include script: lists a GoogleTest executable's cases when ctest starts and adds one CTest
# test per fixture (every case of "Fixture." in one process, so a fixture's shared set-up, such as
# media made once per suite, is made once, and the start of a sanitized Qt process is paid once per
# fixture instead of once per case; the longest few fixtures run as shares, see below). A failure
# names its case in the output. The list is made again only when the executable is newer than it,
# its launchers changed or this script did (its first line names them).
#   vantelo_discover_fixtures(<executable> <ctest name prefix> <list file> <working directory>
#                             [<launcher>...])
# Launchers, when given, run each fixture's command, the first outermost (the desktop suites' X
# server with a window manager, tests/support/run-with-window-manager.sh; the sanitized build's
# retry of a crashed leak scan, tests/sanitizer/retry-after-tracer-crash.sh).
#
# The longest fixtures run as several CTest tests, each a share of the cases (every n-th case of the
# fixture, listed in the share's filter), named "<prefix><fixture>.<k>of<n>": on two cores one
# fixture of five minutes would otherwise end the run alone minutes after the rest. A share pays the
# start of a process, the first main window's loading and the fixture's shared set-up again (up to
# a tenth more processor time for the fixture, measured), so only the fixtures far longer than the
# rest are split, into as few shares as bring each near the longest single-case test
# (e2e.FirstProject).
# Each entry: CTest name of the fixture, number of shares, seconds it takes whole (sanitized, on a
# loaded machine). The seconds are the test's COST: on a fresh build folder, before CTest has timed
# anything, the longest tests start first instead of in the order they were listed. Later runs use
# the times CTest measured.
set(VANTELO_FIXTURE_SHARES
  "shell.ProjectCommands 4 290"
  "shell.Subtitles 2 150"
  "shell.TextProjects 2 113"
  "shell.ExportFromWindow 2 97"
  "e2e.FirstProject 1 89"
  "videoengine.Codecs/LoopFilterSkipTest 1 85"
  "shell.MainMenusTest 1 73"
  "e2e.EditedProject 1 72"
  "shell.MediaLibraryWindow 1 68"
  "shell.RecordAudio 1 64"
  "shell.StartPageFlow 1 57"
  "shell.ShippedMaterials 1 55"
  "videoengine.SeekExactTest 1 55"
  "shell.PlayerCommands 1 53"
  "shell.PlayHeadFrame 1 47"
  "shell.MainFrmStarterMaterials 1 45"
  "shell.LibraryWindow 1 45")

# Fixtures whose cases run only in a second run of their suite that another case starts (on an X
# server of its own, tests/support/run-with-window-manager.sh): on their own, offscreen, they would
# be a test that skips every case and pays a suite's start for it.
set(VANTELO_CHILD_RUN_FIXTURES "shell.SubtitlesOnX")

# A list made by another version of this script (its table above or its code) is made again.
file(MD5 "${CMAKE_CURRENT_LIST_FILE}" VANTELO_DISCOVER_SCRIPT_KEY)

function(vantelo_discover_fixtures exe prefix list_file work_dir)
  set(launcher "")
  foreach(program IN LISTS ARGN)
    string(APPEND launcher "\"${program}\" ")
  endforeach()
  if(NOT EXISTS "${exe}")
    add_test("${prefix}NOT_BUILT" "${exe}")
    return()
  endif()
  set(stamp "# launchers: ${launcher} script: ${VANTELO_DISCOVER_SCRIPT_KEY}")
  set(stale TRUE)
  if(EXISTS "${list_file}" AND NOT "${exe}" IS_NEWER_THAN "${list_file}")
    file(STRINGS "${list_file}" first LIMIT_COUNT 1)
    if(first STREQUAL stamp)
      set(stale FALSE)
    endif()
  endif()
  if(stale)
    execute_process(COMMAND "${exe}" --gtest_list_tests WORKING_DIRECTORY "${work_dir}"
      OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 120)
    if(NOT rc EQUAL 0)
      # A suite that cannot list its cases fails as one test instead of vanishing.
      file(WRITE "${list_file}"
        "${stamp}\nadd_test([==[${prefix}LIST_FAILED]==] \"${exe}\" --gtest_list_tests)\n")
    else()
      set(content "${stamp}\n")
      string(REPLACE "\n" ";" lines "${listing}")
      # The fixtures in their order, and the cases of each (fixture_cases_<n>).
      set(fixtures "")
      set(count 0)
      foreach(line IN LISTS lines)
        if(line MATCHES "^([^ #][^ ]*)\\.")
          list(APPEND fixtures "${CMAKE_MATCH_1}")
          math(EXPR count "${count} + 1")
          set(fixture_cases_${count} "")
        elseif(line MATCHES "^  ([^ ]+)" AND count GREATER 0)
          list(APPEND fixture_cases_${count} "${CMAKE_MATCH_1}")
        endif()
      endforeach()
      set(n 0)
      foreach(name IN LISTS fixtures)
        math(EXPR n "${n} + 1")
        list(FIND VANTELO_CHILD_RUN_FIXTURES "${prefix}${name}" child_run)
        if(NOT child_run EQUAL -1)
          continue()
        endif()
        set(shares 1)
        set(cost "")
        foreach(entry IN LISTS VANTELO_FIXTURE_SHARES)
          if(entry MATCHES "^([^ ]+) ([0-9]+) ([0-9.]+)$" AND CMAKE_MATCH_1 STREQUAL "${prefix}${name}")
            set(shares ${CMAKE_MATCH_2})
            set(cost ${CMAKE_MATCH_3})
          endif()
        endforeach()
        if(shares GREATER 1)
          # Every n-th case to a share, named in its filter: a case that runs another case of the
          # suite in a child process names that one in the child's filter, which an environment
          # for sharing would override.
          math(EXPR last "${shares} - 1")
          math(EXPR share_cost "${cost} / ${shares}")
          foreach(index RANGE ${last})
            set(filter_${index} "")
          endforeach()
          set(i 0)
          foreach(case IN LISTS fixture_cases_${n})
            math(EXPR index "${i} % ${shares}")
            if(filter_${index})
              string(APPEND filter_${index} ":")
            endif()
            string(APPEND filter_${index} "${name}.${case}")
            math(EXPR i "${i} + 1")
          endforeach()
          foreach(index RANGE ${last})
            math(EXPR k "${index} + 1")
            set(test "${prefix}${name}.${k}of${shares}")
            string(APPEND content
              "add_test([==[${test}]==] ${launcher}\"${exe}\" [==[--gtest_filter=${filter_${index}}]==])\n"
              "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY \"${work_dir}\" "
              "ENVIRONMENT QT_QPA_PLATFORM=offscreen COST ${share_cost} TIMEOUT 1500)\n")
          endforeach()
        else()
          set(cost_property "")
          if(cost)
            set(cost_property " COST ${cost}")
          endif()
          string(APPEND content
            "add_test([==[${prefix}${name}]==] ${launcher}\"${exe}\" [==[--gtest_filter=${name}.*]==])\n"
            "set_tests_properties([==[${prefix}${name}]==] PROPERTIES WORKING_DIRECTORY "
            "\"${work_dir}\" ENVIRONMENT QT_QPA_PLATFORM=offscreen${cost_property} TIMEOUT 1500)\n")
        endif()
      endforeach()
      file(WRITE "${list_file}" "${content}")
    endif()
  endif()
  include("${list_file}")
endfunction()
