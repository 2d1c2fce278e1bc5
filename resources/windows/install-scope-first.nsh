; Who Tarvel is installed for: the part makensis must read before CPack's script (the functions
; are in install-scope.nsh, read after it). The choice is the wizard's first page, so that an
; installer run again with an administrator's rights starts at the welcome; and it is settled in
; sections that come before every other, so that nothing is written before it is known where.
Page custom TarvelScopePage TarvelScopePageLeave

; A silent install has no pages: its switches, or the copy already installed, decide here.
Section "-Tarvel scope"
  Call TarvelScopeSettleOnce
SectionEnd

; Uninstalling, Tarvel is removed from where it was installed, whoever runs the uninstaller.
; Through the wizard this is settled as it opens, so that an uninstaller run again with an
; administrator's rights asks for confirmation once, itself; silently, in a first section.
!define MUI_CUSTOMFUNCTION_UNGUIINIT un.TarvelScopeFind
Section "-un.Tarvel scope"
  Call un.TarvelScopeFind
SectionEnd
