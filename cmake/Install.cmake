# Installation as a Linux program, and the Debian package made from it: the two programs, their manual
# pages, a launcher with its icon, AppStream metadata, the demo document with a prebuilt index, and the
# editor configuration for document sources.
include(GNUInstallDirs)

# The demo as it is installed: the document and the index the tool builds for it, so that the reader opens
# it where nothing can be written.
set(installed_demo ${CMAKE_BINARY_DIR}/installed-demo)
add_custom_command(
    OUTPUT ${installed_demo}/text.dta ${installed_demo}/text.idx
    COMMAND ${CMAKE_COMMAND} -E make_directory ${installed_demo}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/demo/text.dta ${installed_demo}/text.dta
    COMMAND $<TARGET_FILE:folianta-tool> index -d ${installed_demo}/text.dta
    DEPENDS ${CMAKE_BINARY_DIR}/demo/text.dta folianta-tool
    COMMENT "Indexing the demo document for installation"
    VERBATIM
)
add_custom_target(installed_demo ALL DEPENDS ${installed_demo}/text.idx)
add_dependencies(installed_demo demo_document)

# Manual pages, compressed as Debian installs them.
set(manual_pages folianta.1 folianta-tool.1 folianta.5)
set(compressed_pages)
foreach(page ${manual_pages})
    set(source ${CMAKE_SOURCE_DIR}/packaging/man/${page})
    set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
    add_custom_command(
        OUTPUT ${compressed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${source} ${compressed}
        DEPENDS ${source}
        VERBATIM
    )
    list(APPEND compressed_pages ${compressed})
    string(REGEX REPLACE ".*\\." "" section ${page})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${compressed_pages})

set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
    OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/packaging/changelog ${changelog}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
    VERBATIM
)
add_custom_target(package_changelog ALL DEPENDS ${changelog})

install(TARGETS folianta folianta-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The window's module, in the package's own library folder (no other program links it, so it has no
# soname, and ldconfig has nothing to do with it), read-only as Debian installs shared objects.
install(TARGETS folianta-sdl LIBRARY DESTINATION ${FOLIANTA_MODULE_INSTALL_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${installed_demo}/text.dta ${installed_demo}/text.idx
        DESTINATION ${CMAKE_INSTALL_DATADIR}/folianta/demo)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES packaging/io.github.folianta.folianta.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/folianta)
# The demo document is in code page 852 on purpose: the reader shows its bytes as they are.
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME folianta)
# The editor configurations for document sources: Neovim's runtime folder, which the user adds to
# 'runtimepath', and Emacs's mode, which the user loads.
install(DIRECTORY editors/nvim editors/emacs DESTINATION ${CMAKE_INSTALL_DATADIR}/folianta)
install(FILES packaging/folianta-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME folianta.xml)
# The launcher opens the document it is given, or the installed demo: without a file the reader reads the
# current folder's document, so the entry names the demo's folder as its working directory, as the prefix
# is when installing (not configuring).
install(CODE "
    set(FOLIANTA_DEMO_PATH \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/folianta/demo\")
    configure_file(\"${CMAKE_SOURCE_DIR}/packaging/folianta.desktop.in\"
                   \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/folianta.desktop\"
                   @ONLY)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/folianta.desktop\")
")
# Installed straight into a prefix, the prefix's MIME database and launcher cache learn the document type
# (as the package's triggers do on a Debian system); a staged install (DESTDIR, the package) ships no
# caches.
install(CODE "
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
        set(share \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
        find_program(update_mime update-mime-database)
        find_program(update_desktop update-desktop-database)
        if(update_mime)
            execute_process(COMMAND \${update_mime} \"\${share}/mime\")
        endif()
        if(update_desktop)
            execute_process(COMMAND \${update_desktop} \"\${share}/applications\")
        endif()
    endif()
")

# The Debian package: "cpack -G DEB" in the build folder. It is staged under its final prefix, so that the
# launcher names the folder the package installs the demo in.
set(CPACK_PACKAGE_NAME folianta)
set(FOLIANTA_MAINTAINER "Folianta developers <folianta@example.org>"
    CACHE STRING "Maintainer of the Debian package: name and e-mail address")
set(CPACK_PACKAGE_VENDOR "Folianta developers")
set(CPACK_PACKAGE_CONTACT "${FOLIANTA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for a DOS-style hypertext document")
# Debian wants the lines of the long description no longer than 80 characters.
set(CPACK_PACKAGE_DESCRIPTION [[
Folianta reads one hypertext document in a window that looks like an
80-column DOS text screen, with its 16 colours, a code page 852 raster
font and a grey status line. The document is a sequence of named pages
with colour codes, links and hidden spans; the reader follows links with
the keyboard or the mouse and goes back through the pages it came from.
A demo document comes with it, and folianta-tool converts documents and
builds their page index.]])
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the programs link (SDL2, X11, FreeType, ncurses' terminfo library libtinfo6, ...) become
# the package's dependencies through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
