# What `cmake --install` puts where (the layout is set in the top-level CMakeLists.txt and read by
# common/AppLayout). The data files install themselves in data/CMakeLists.txt.

# The programs find the private libraries through an RPATH relative to their own folder.
set(ORV_PROGRAMS orvview orvconvert orvprintpicture)
set_target_properties(${ORV_PROGRAMS} PROPERTIES INSTALL_RPATH "$ORIGIN/${ORV_PRIVATE_FROM_BIN}")
install(TARGETS ${ORV_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The libraries keep the global "$ORIGIN", their own private folder; the decoder process links
# none of them.
install(TARGETS OrvPictureBox OrvScrollBar OrvFileAcHandler
        LIBRARY DESTINATION ${ORV_INSTALL_PRIVATEDIR})
set_target_properties(orvdecoder PROPERTIES INSTALL_RPATH "")
install(TARGETS orvdecoder RUNTIME DESTINATION ${ORV_INSTALL_PRIVATEDIR})
install(TARGETS OrvViewFilterPack LIBRARY DESTINATION ${ORV_INSTALL_PRIVATEDIR}/plugins)

# Desktop integration: the entry and MIME package (tools/make_desktop_files), the AppStream
# description and manual pages (data/), the theme icons drawn by tools/make_icons, and the
# bash completion of orvconvert.
install(FILES ${ORV_DESKTOP_DIR}/orvview.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ORV_DESKTOP_DIR}/orvview.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${ORV_DESKTOP_DIR}/orvview.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(program orvview orvconvert orvprintpicture)
    install(FILES ${ORV_DESKTOP_DIR}/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/data/appicon/orvview-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME orvview.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/data/appicon/orvview.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/data/completion/orvconvert
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The package must carry the version set above.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog ORV_CHANGELOG_HEAD LIMIT_COUNT 1)
string(REPLACE "." "\\." ORV_VERSION_PATTERN ${PROJECT_VERSION})
if(NOT ORV_CHANGELOG_HEAD MATCHES "^orvview \\(${ORV_VERSION_PATTERN}\\) ")
    message(FATAL_ERROR "debian/changelog names another version than ${PROJECT_VERSION}: "
                        "${ORV_CHANGELOG_HEAD}")
endif()
