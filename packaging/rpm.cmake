# SPDX-License-Identifier: MIT
# The RPM package (cpack -G RPM, in the same tree as the Debian package):
# what rpmlint asks of a package, the licence as the package's licence file,
# and the same bytes from the same commit. Included by packaging.cmake where
# zarn_rpm_arch names the machine.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${zarn_rpm_arch})
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_URL "${ZARN_HOMEPAGE}")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_RELEASE_DIST OFF)
# The folders the system already owns are not the package's.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man1 /usr/share/licenses)
# LICENSE, staged when cpack packs (packaging/rpm_files.cmake), marked as
# the licence file.
set(CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/zarn-starts/LICENSE")
# The program is stripped by cpack, with the target's own strip; rpmbuild's
# own steps after install would run this machine's strip on it, compress
# the manual page again and add build-id links: none of them is wanted.
# The build time is the commit's (SOURCE_DATE_EPOCH) and the build host the
# fixed name "reproducible", and the payload (gzip at level 9) and the files'
# digests (SHA-256) are said here, where a maker's ~/.rpmmacros would say
# otherwise: the same bytes anywhere. Every file's time is the commit's too:
# packaging/modes.cmake sets it on the staged tree, since rpm's clamp only
# lowers a later time.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${ZARN_MAINTAINER}
%define __os_install_post %{nil}
%define _build_id_links none
%define debug_package %{nil}
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _binary_payload w9.gzdio
%define _binary_filedigest_algorithm 8
%define _target_cpu ${zarn_rpm_arch}
%define _target_os linux")
