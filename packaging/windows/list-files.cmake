# SPDX-License-Identifier: GPL-3.0-or-later
# Writes what the uninstaller deletes: each file of the folder STAGING, as the installer puts it in
# $INSTDIR, then each folder of them, the deepest first (RMDir takes a folder away only when empty).
# usage: cmake -DSTAGING=FOLDER -DOUT=FILE -P list-files.cmake
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${STAGING}" "${STAGING}/*")
list(SORT files)
set(lines "")
set(folders "")
foreach(file IN LISTS files)
    string(REPLACE "/" "\\" windows "${file}")
    string(APPEND lines "Delete \"$INSTDIR\\${windows}\"\n")
    get_filename_component(folder "${file}" DIRECTORY)
    while(folder)
        list(APPEND folders "${folder}")
        get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)  # a folder's own folders sort after it: they go first
foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" windows "${folder}")
    string(APPEND lines "RMDir \"$INSTDIR\\${windows}\"\n")
endforeach()
file(WRITE "${OUT}" "${lines}")
