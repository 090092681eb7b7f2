# SPDX-License-Identifier: MIT
# The commit a tree made by `git archive` comes from: git fills these in as
# it writes the archive (export-subst, .gitattributes). In a clone they stay
# as committed, and cmake/ZarnVersion.cmake asks git instead.
set(zarn_archived_commit "$Format:%H$")
set(zarn_archived_commit_time "$Format:%ct$")
