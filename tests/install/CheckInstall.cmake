# Installs the build in BUILD_DIR into the empty prefix PREFIX and checks the layout, then that the installed
# program and the one in the build tree each find their own help file.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P CheckInstall.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

foreach(file
    bin/tavow
    share/tavo/tavow.hlp
    share/tavo/words.txt
    share/tavo/abbreviations.txt
    share/applications/tavow.desktop
    share/icons/hicolor/scalable/apps/tavow.svg
    share/man/man1/tavow.1.gz
    share/metainfo/org.zarelo.zarelo.metainfo.xml
    share/doc/zarelo/copyright
    share/doc/zarelo/changelog.Debian.gz)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# Manual pages and changelogs are gzipped, and only so.
foreach(file share/man/man1/tavow.1 share/doc/zarelo/changelog.Debian)
  if(EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "installed uncompressed: ${file}")
  endif()
endforeach()

# The menu entry starts the installed program by name and shows the installed icon.
file(STRINGS ${PREFIX}/share/applications/tavow.desktop entry)
foreach(line "Exec=tavow %f" "Icon=tavow" "Type=Application")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "tavow.desktop lacks \"${line}\"")
  endif()
endforeach()

# Each program finds the help file of its own tree, with no hint from the environment.
function(expect_help_file program expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=TAVO_DATA_DIR ${program} --help
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  file(REAL_PATH ${expected} expected)
  string(FIND "${output}" "Help file: ${expected}\n" at)
  if(NOT result EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "${program} --help should name ${expected}:\n${output}${errors}")
  endif()
endfunction()
expect_help_file(${PREFIX}/bin/tavow ${PREFIX}/share/tavo/tavow.hlp)
expect_help_file(${BUILD_DIR}/tavow ${BUILD_DIR}/tavow.hlp)
