# SPDX-License-Identifier: MIT
# The tree ZARN_BUILD installed into a scratch prefix and uninstalled by its
# uninstall target: the prefix holds files after the install, every one of
# them listed, and none after the uninstall. The tree's own
# install_manifest.txt (a real install's) is put back, whatever happens.
set(work "${ZARN_BUILD}/uninstall-test")
set(manifest "${ZARN_BUILD}/install_manifest.txt")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
if(EXISTS "${manifest}")
    file(RENAME "${manifest}" "${work}/saved-manifest")
endif()
set(failures "")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${ZARN_BUILD}" --prefix "${work}/prefix"
    RESULT_VARIABLE status OUTPUT_QUIET)
file(GLOB_RECURSE installed LIST_DIRECTORIES false "${work}/prefix/*")
# The manifest writes a download's folder as prefix/./FILE.
file(STRINGS "${manifest}" listed_as_written)
set(listed "")
foreach(file IN LISTS listed_as_written)
    cmake_path(SET file NORMALIZE "${file}")
    list(APPEND listed "${file}")
endforeach()
list(SORT installed)
list(SORT listed)
if(NOT status EQUAL 0 OR installed STREQUAL "" OR NOT installed STREQUAL listed)
    string(APPEND failures "the install (status ${status}) wrote '${installed}', its manifest "
                           "lists '${listed}'\n")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${ZARN_BUILD}" --target uninstall
    RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
file(GLOB_RECURSE left LIST_DIRECTORIES false "${work}/prefix/*")
if(NOT status EQUAL 0 OR NOT left STREQUAL "")
    string(APPEND failures "the uninstall (status ${status}) left '${left}':\n${said}\n")
endif()
file(REMOVE "${manifest}")
if(EXISTS "${work}/saved-manifest")
    file(RENAME "${work}/saved-manifest" "${manifest}")
endif()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
list(LENGTH listed count)
message(STATUS "installed ${count} files into ${work}/prefix; the uninstall target removed them all")
