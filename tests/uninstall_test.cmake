# SPDX-License-Identifier: MIT
# The tree ZARN_BUILD installed into a scratch prefix and uninstalled by its
# uninstall target: the prefix holds the files ZARN_INSTALLED names (paths
# under the prefix, split by commas), every one of them listed, and none after the uninstall.
# Then packaging/uninstall.cmake over a list of the test's own: what each
# line says of a file removed, gone already, or left in place.
#
# The tree's own install_manifest.txt (a real install's, which the target
# reads) is never written, moved or removed, so that nothing that ends the
# test can lose it: the install runs a copy of the tree's cmake_install.cmake
# that writes its list into the scratch folder, and the target is pointed at
# that list (ZARN_UNINSTALL_MANIFEST). A run that was killed leaves only the
# scratch folder, which the next run removes first.
set(work "${ZARN_BUILD}/uninstall-test")
set(manifest "${ZARN_BUILD}/install_manifest.txt")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/tree")
set(manifest_before "none")
if(EXISTS "${manifest}")
    file(SHA256 "${manifest}" manifest_before)
endif()
set(failures "")

# The list is written where cmake_install.cmake names the tree: that one
# place goes to the scratch folder, or the test stops before any install.
file(READ "${ZARN_BUILD}/cmake_install.cmake" install_script)
set(writes_list "file(WRITE \"${ZARN_BUILD}/\${CMAKE_INSTALL_MANIFEST}\"")
string(FIND "${install_script}" "${writes_list}" at)
if(at LESS 0)
    message(FATAL_ERROR "${ZARN_BUILD}/cmake_install.cmake writes its list elsewhere than "
                        "'${writes_list}': the test stops, rather than write over the tree's own")
endif()
string(REPLACE "${writes_list}" "file(WRITE \"${work}/tree/\${CMAKE_INSTALL_MANIFEST}\""
    install_script "${install_script}")
file(WRITE "${work}/tree/cmake_install.cmake" "${install_script}")
execute_process(
    COMMAND ${CMAKE_COMMAND} "-DCMAKE_INSTALL_PREFIX=${work}/prefix" -P "${work}/tree/cmake_install.cmake"
    RESULT_VARIABLE status OUTPUT_QUIET)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${work}/prefix" "${work}/prefix/*")
set(listed "")
set(listed_as_written "")
if(EXISTS "${work}/tree/install_manifest.txt")
    file(STRINGS "${work}/tree/install_manifest.txt" listed_as_written ENCODING UTF-8)
    foreach(file IN LISTS listed_as_written)
        cmake_path(SET file NORMALIZE "${file}")
        cmake_path(RELATIVE_PATH file BASE_DIRECTORY "${work}/prefix")
        list(APPEND listed "${file}")
    endforeach()
endif()
string(REPLACE "," ";" expected "${ZARN_INSTALLED}")
list(SORT installed)
list(SORT listed)
list(SORT expected)
if(NOT status EQUAL 0 OR NOT installed STREQUAL expected OR NOT listed STREQUAL expected)
    string(APPEND failures "the install (status ${status}) wrote '${installed}', its list names "
                           "'${listed}', where '${expected}' were to be installed\n")
endif()

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "ZARN_UNINSTALL_MANIFEST=${work}/tree/install_manifest.txt"
            ${CMAKE_COMMAND} --build "${ZARN_BUILD}" --target uninstall
    RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
file(GLOB_RECURSE left LIST_DIRECTORIES false "${work}/prefix/*")
# Each file as the list writes it (a Windows tree's as prefix/./FILE).
set(removed_lines "")
foreach(file IN LISTS listed_as_written)
    string(FIND "${said}" "-- Removed: ${file}\n" at)
    if(at LESS 0)
        list(APPEND removed_lines "${file}")
    endif()
endforeach()
if(NOT status EQUAL 0 OR NOT left STREQUAL "" OR removed_lines)
    string(APPEND failures "the uninstall (status ${status}) left '${left}', and said no "
                           "\"Removed:\" of '${removed_lines}':\n${said}\n")
endif()

# The script over a list of its own: a file, a link to nothing, a file gone
# already, and a folder where a file was.
set(own "${work}/own")
file(MAKE_DIRECTORY "${own}/folder")
file(WRITE "${own}/file" "installed\n")
file(CREATE_LINK "${own}/nowhere" "${own}/link" SYMBOLIC)
file(WRITE "${work}/own_manifest.txt"
    "${own}/file\n${own}/link\n${own}/gone\n${own}/folder\n")
execute_process(
    COMMAND ${CMAKE_COMMAND} "-DZARN_MANIFEST=${work}/own_manifest.txt"
            -P "${CMAKE_CURRENT_LIST_DIR}/../packaging/uninstall.cmake"
    RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE told)
set(expected_said "-- Removed: ${own}/file\n-- Removed: ${own}/link\n-- Not there: ${own}/gone\n"
                  "-- Not removed: ${own}/folder (a folder now)\n")
string(CONCAT expected_said ${expected_said})
# cmake wraps an error's text: its spaces and line ends count as one.
string(REGEX REPLACE "[ \n]+" " " told_flat "${told}")
string(FIND "${told_flat}" "1 of the files that ${work}/own_manifest.txt lists are still there" at)
if(status EQUAL 0 OR NOT said STREQUAL expected_said OR at LESS 0 OR EXISTS "${own}/file" OR
   IS_SYMLINK "${own}/link" OR NOT IS_DIRECTORY "${own}/folder")
    string(APPEND failures "over its own list the script (status ${status}) said:\n${said}${told}"
                           "where it was to say, and fail:\n${expected_said}\n")
endif()

set(manifest_after "none")
if(EXISTS "${manifest}")
    file(SHA256 "${manifest}" manifest_after)
endif()
if(NOT manifest_after STREQUAL manifest_before)
    string(APPEND failures "${manifest} changed (SHA-256 ${manifest_before}, now ${manifest_after})\n")
endif()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
list(LENGTH listed count)
message(STATUS "installed ${count} files into ${work}/prefix; the uninstall target removed them all")
