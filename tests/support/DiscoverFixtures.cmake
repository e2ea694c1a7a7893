# CTest include script: lists a GoogleTest executable's cases when ctest starts and adds one CTest
# test per fixture (every case of "Fixture." in one process, so a fixture's shared set-up, such as
# media made once per suite, is made once, and the start of a sanitized Qt process is paid once per
# fixture instead of once per case). A failure names its case in the output. The list is made
# again only when the executable is newer than it or its launchers changed (its first line names
# them).
#   vantelo_discover_fixtures(<executable> <ctest name prefix> <list file> <working directory>
#                             [<launcher>...])
# Launchers, when given, run each fixture's command, the first outermost (the desktop suites' X
# server with a window manager, tests/support/run-with-window-manager.sh; the sanitized build's
# retry of a crashed leak scan, tests/sanitizer/retry-after-tracer-crash.sh).
function(vantelo_discover_fixtures exe prefix list_file work_dir)
  set(launcher "")
  foreach(program IN LISTS ARGN)
    string(APPEND launcher "\"${program}\" ")
  endforeach()
  if(NOT EXISTS "${exe}")
    add_test("${prefix}NOT_BUILT" "${exe}")
    return()
  endif()
  set(stamp "# launchers: ${launcher}")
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
      foreach(line IN LISTS lines)
        if(line MATCHES "^([^ #][^ ]*\\.)")
          set(fixture "${CMAKE_MATCH_1}")
          string(REGEX REPLACE "\\.$" "" name "${fixture}")
          string(APPEND content
            "add_test([==[${prefix}${name}]==] ${launcher}\"${exe}\" [==[--gtest_filter=${fixture}*]==])\n"
            "set_tests_properties([==[${prefix}${name}]==] PROPERTIES WORKING_DIRECTORY "
            "\"${work_dir}\" ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 1500)\n")
        endif()
      endforeach()
      file(WRITE "${list_file}" "${content}")
    endif()
  endif()
  include("${list_file}")
endfunction()
