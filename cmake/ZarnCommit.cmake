# SPDX-License-Identifier: MIT
# The commit a tree made by `git archive` comes from: git fills these in as
# it writes the archive (export-subst, .gitattributes): its hash, its
# committer's time (seconds since 1970) and the release tag nearest it, as
# `git describe` names it (vX.Y.Z, or vX.Y.Z-N-gHASH N commits after it;
# empty where the repository has no such tag). In a clone they stay as
# committed, and cmake/ZarnVersion.cmake asks git the same questions.
set(zarn_archived_commit "$Format:%H$")
set(zarn_archived_commit_time "$Format:%ct$")
set(zarn_archived_describe "$Format:%(describe:tags=true,abbrev=40,match=v[0-9]*.[0-9]*.[0-9]*,exclude=*-*)$")
