# Who Tarvel's installer installs for: just the user who runs it (no administrator's rights
# needed) or everyone, chosen on the wizard's first page or by /CURRENTUSER and /ALLUSERS; an
# upgrade or an uninstall finds the scope of the copy that is there. The NSIS text is
# resources/windows/install-scope-first.nsh (read before CPack's script: the page and the first
# sections) and install-scope.nsh.in (after it: the functions).
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/install-scope.nsh.in
               ${PROJECT_BINARY_DIR}/install-scope.nsh @ONLY)
list(APPEND TARVEL_NSIS_FIRST ${PROJECT_SOURCE_DIR}/resources/windows/install-scope-first.nsh)
list(APPEND TARVEL_NSIS_LAST ${PROJECT_BINARY_DIR}/install-scope.nsh)
