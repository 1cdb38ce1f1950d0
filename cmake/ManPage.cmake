# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the gzipped manual page OUTPUT of PROGRAM from its --help and --version (help2man),
# with the sections of INCLUDE. With COMMANDS on, each command listed under "Commands:" in the
# help adds its own --help to a section COMMAND OPTIONS, so the page follows the program.
# Run with cmake -P; HELP2MAN, GZIP, NAME (the page's one-line summary) and EPOCH (the page's
# date, seconds since 1970) are given by the build.

# A sanitizer build's programs answer too; what they leave allocated at exit is no concern here.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
string(REGEX REPLACE "\\.gz$" "" page ${OUTPUT})
set(include_file ${page}.h2m)
set(sections)

# Text shown as it is: no roff escapes, requests or help2man section names.
function(verbatim text result)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'[/])" "\\1\\\\&\\2" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

function(run_program result)
  execute_process(COMMAND ${PROGRAM} ${ARGN} OUTPUT_VARIABLE out RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} failed (${status})")
  endif()
  set(${result} "${out}" PARENT_SCOPE)
endfunction()

if(COMMANDS)
  run_program(help --help)
  string(REPLACE ";" "," help "${help}")
  string(REPLACE "\n" ";" lines "${help}")
  set(in_commands OFF)
  set(commands)
  foreach(line IN LISTS lines)
    if(line STREQUAL "Commands:")
      set(in_commands ON)
    elseif(line STREQUAL "")
      set(in_commands OFF)
    elseif(in_commands AND line MATCHES "^  ([a-z]+) ")
      list(APPEND commands ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES commands)
  if(NOT commands)
    message(FATAL_ERROR "${PROGRAM} --help lists no commands")
  endif()
  string(APPEND sections "[COMMAND OPTIONS]\n")
  foreach(command IN LISTS commands)
    run_program(command_help ${command} --help)
    verbatim("${command_help}" command_help)
    string(APPEND sections ".SS ${command}\n.nf\n${command_help}.fi\n")
  endforeach()
endif()

file(READ ${INCLUDE} static_sections)
file(WRITE ${include_file} "${sections}\n${static_sections}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${EPOCH} LC_ALL=C.UTF-8
    ${HELP2MAN} --no-info --section=1 --name=${NAME} --include=${include_file} --output=${page} ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${PROGRAM}")
endif()
# -n: no name or time stamp in the archive, so the same page gives the same file.
execute_process(COMMAND ${GZIP} -9nf ${page} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${page}")
endif()
