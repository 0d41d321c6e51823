# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack after it has made the Debian package: makes the same package of the same build whoever
# packs it, wherever and whenever. The package is unpacked and packed again with dpkg-deb, with the
# file modes dh_fixperms gives (whatever the umask of the build), the Installed-Size dpkg-gencontrol
# counts (whatever the file system), owners root, and with SOURCE_DATE_EPOCH, when given, as the
# newest time in it.
find_program(DPKG_DEB dpkg-deb REQUIRED)
find_program(CHMOD chmod REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT deb MATCHES "\\.deb$")
        continue()
    endif()
    set(tree "${CPACK_TOPLEVEL_DIRECTORY}/normalised-deb")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND "${DPKG_DEB}" --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)

    # Modes as dh_fixperms leaves them: no write for group and others, no set-id bit, directories and
    # programs 0755, everything else 0644; documentation and manual pages never executable.
    execute_process(COMMAND "${CHMOD}" -R u+rw,go=rX,a-s "${tree}" COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB_RECURSE not_programs LIST_DIRECTORIES false
         "${tree}/usr/share/*" "${tree}/DEBIAN/control" "${tree}/DEBIAN/md5sums")
    if(not_programs)
        execute_process(COMMAND "${CHMOD}" 0644 ${not_programs} COMMAND_ERROR_IS_FATAL ANY)
    endif()

    # Installed-Size as dpkg-gencontrol counts it: each file's size in whole KiB, rounded up, and 1 KiB
    # for each directory, the top one included.
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
    set(kib 1)
    foreach(entry IN LISTS entries)
        if(entry MATCHES "^DEBIAN(/|$)")
            continue()
        endif()
        if(IS_DIRECTORY "${tree}/${entry}" AND NOT IS_SYMLINK "${tree}/${entry}")
            math(EXPR kib "${kib} + 1")
        else()
            file(SIZE "${tree}/${entry}" bytes)
            math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
        endif()
    endforeach()
    file(READ "${tree}/DEBIAN/control" control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control "${control}")
    file(WRITE "${tree}/DEBIAN/control" "${control}")

    # dpkg-deb sorts the files, takes SOURCE_DATE_EPOCH from the environment for the archive's times
    # and as the latest file time, and compresses the same way on every machine with one thread.
    file(REMOVE "${deb}")
    execute_process(COMMAND "${DPKG_DEB}" --root-owner-group --threads-max=1 -Zxz --build "${tree}" "${deb}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${tree}")
endforeach()
