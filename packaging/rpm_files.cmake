# SPDX-License-Identifier: MIT
# Stages LICENSE as the RPM package's licence file. Run by cpack for the RPM
# package only, in the tree it has staged (packaging/cpack_options.cmake.in).
file(COPY "${ZARN_LICENSE}"
    DESTINATION "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/licenses/zarn-starts"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
