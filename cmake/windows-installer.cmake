# What Tarvel's installer adds to CPack's own NSIS template, through the template's hooks (the
# NSIS text is resources/windows/installer.nsh.in): upgrades that close a running Tarvel and
# never skip a file and replace the whole program or none of it (resources/windows/upgrade.nsh),
# the previous version removed only once the user has confirmed, the Apps & features entry's
# size, location and flags, an Uninstall.exe that waits for the uninstall and reports it, a
# clean registry after uninstalling, the version in the wizard's title and a version record in
# the installer itself.
math(EXPR TARVEL_VERSION_MAJOR "${PROJECT_VERSION_MAJOR}")
math(EXPR TARVEL_VERSION_MINOR "${PROJECT_VERSION_MINOR}")
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/installer-first.nsh.in
               ${PROJECT_BINARY_DIR}/installer-first.nsh @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/installer.nsh.in
               ${PROJECT_BINARY_DIR}/installer.nsh @ONLY)
# makensis reads them around CPack's script (cmake/makensis.sh.in).
list(APPEND TARVEL_NSIS_FIRST ${PROJECT_BINARY_DIR}/installer-first.nsh)
list(APPEND TARVEL_NSIS_LAST ${PROJECT_BINARY_DIR}/installer.nsh)
# Upgrades that happen whole or not at all: the files staged, then switched by renames.
list(APPEND TARVEL_NSIS_LAST ${PROJECT_SOURCE_DIR}/resources/windows/upgrade-files.nsh
     ${PROJECT_SOURCE_DIR}/resources/windows/upgrade.nsh)
# The template's uninstaller gets a name of its own; Uninstall.exe, which the entry and the
# Start menu start, is ours: it starts that uninstaller and waits for it, so that its exit status
# says what the uninstall did (resources/windows/uninstall/).
set(CPACK_NSIS_UNINSTALL_NAME ${TARVEL_UNINSTALLER_NAME})
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "Call TarvelBeforeCopy")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "Call TarvelAfterCopy")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "Call un.TarvelBeforeRemove")
# The template's own removal runs at start-up, before the wizard asks anything: off.
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL OFF)
