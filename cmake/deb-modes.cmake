# Run by cpack after it has made the .deb: CPack gives the three members of the .deb's ar
# archive the modes of its own temporary files, which follow the builder's umask. Each member's
# mode field is set to 0644, as dpkg-deb writes it, so that the package does not depend on it.
set(mode_field ${CPACK_TOPLEVEL_DIRECTORY}/ar-mode)
file(WRITE ${mode_field} "100644  ")
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    file(SIZE ${deb} end)
    file(READ ${deb} magic LIMIT 8)
    if(NOT magic STREQUAL "!<arch>\n")
        message(FATAL_ERROR "${deb} is not an ar archive")
    endif()
    set(header 8)
    while(header LESS end)
        # A member's header: name 16, date 12, uid 6, gid 6, mode 8, size 10, then "`\n".
        file(READ ${deb} size OFFSET ${header} LIMIT 60)
        string(SUBSTRING "${size}" 48 10 size)
        string(STRIP "${size}" size)
        math(EXPR mode "${header} + 40")
        execute_process(COMMAND dd of=${deb} bs=1 seek=${mode} conv=notrunc status=none
            INPUT_FILE ${mode_field} COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR header "${header} + 60 + ${size} + ${size} % 2")
    endwhile()
endforeach()
