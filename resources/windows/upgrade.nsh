; An upgrade that either happens whole or leaves the installed Tarvel as it was. The template's
; files go into a staging folder inside the install folder (same volume), not over the old ones;
; once they are all there, every file they replace is checked (not read-only, not held without
; delete sharing), the old ones are renamed aside and the new ones renamed in. If anything fails
; the renames are undone, the registry entry is put back, the staging is removed and the
; installation stops with an error (status 2 when silent).
;   TarvelStageBegin  from the hook before the template's files: $0 the folder of the installed
;                     Tarvel or ""; points the files at the staging folder.
;   TarvelSwitch      from the hook after the template's section: the switch, or undo and stop.
;   TarvelRemoveOld   after the switch: the old folder's copy of each new file, where Tarvel was
;                     installed elsewhere before.

!define TARVEL_NEW_DIR ".upgrade-new"
!define TARVEL_OLD_DIR ".upgrade-old"

; "" while nothing is staged.
Var TarvelStage
Var TarvelAside
; The installed Tarvel's folder and entry as they were, to put back.
Var TarvelPrevFolder
Var TarvelPrevEntry
Var TarvelPrevVersion
Var TarvelPrevUninstall
Var TarvelPrevQuiet
Var TarvelPrevIcon

Function TarvelStageBegin
  StrCpy $TarvelPrevFolder $0
  StrCpy $TarvelPrevEntry ""
  ${If} $0 != ""
    StrCpy $R0 '"$0\Uninstall.exe"'
    Call TarvelFindEntryOf
    StrCpy $TarvelPrevEntry $R1
    ReadRegStr $TarvelPrevVersion SHCTX $R1 "DisplayVersion"
    ReadRegStr $TarvelPrevUninstall SHCTX $R1 "UninstallString"
    ReadRegStr $TarvelPrevQuiet SHCTX $R1 "QuietUninstallString"
    ReadRegStr $TarvelPrevIcon SHCTX $R1 "DisplayIcon"
  ${EndIf}
  StrCpy $TarvelStage "$INSTDIR\${TARVEL_NEW_DIR}"
  StrCpy $TarvelAside "$INSTDIR\${TARVEL_OLD_DIR}"
  ; Left by an upgrade whose held old file has since been let go, or by an installer ended
  ; half-way through its switch: an old file with no new one in its place goes back first.
  StrCpy $R5 $TarvelAside
  GetFunctionAddress $R6 TarvelRecoverOne
  Call TarvelEachIn
  RMDir /r "$TarvelStage"
  RMDir /r "$TarvelAside"
  ClearErrors
  CreateDirectory "$TarvelStage"
  CreateDirectory "$TarvelAside"
  ${If} ${Errors}
    Call TarvelUndo
    MessageBox MB_OK|MB_ICONSTOP "Cannot write to $INSTDIR. Nothing has been changed." /SD IDOK
    Abort "Cannot write to $INSTDIR; nothing has been changed."
  ${EndIf}
  ; The template writes its uninstaller straight into the install folder: the old one is kept
  ; aside, to come back if the upgrade fails. (Uninstall.exe, which starts it, is staged.)
  StrCpy $R9 "$INSTDIR\${TARVEL_UNINSTALLER}"
  Call TarvelReplaceable
  ClearErrors
  ${If} $R8 == ""
    !insertmacro TARVEL_ATTRIBUTES
    ${If} $R7 <> -1
      Rename "$R9" "$TarvelAside\${TARVEL_UNINSTALLER}"
    ${EndIf}
  ${EndIf}
  ${If} $R8 != ""
  ${OrIf} ${Errors}
    Call TarvelUndo
    MessageBox MB_OK|MB_ICONSTOP "Cannot replace $INSTDIR\${TARVEL_UNINSTALLER}. Nothing has been changed." /SD IDOK
    Abort "Cannot replace $INSTDIR\${TARVEL_UNINSTALLER}; nothing has been changed."
  ${EndIf}
  SetOutPath "$TarvelStage"
FunctionEnd

; Each staged name: its target checked ($R3 the first obstacle), set aside, or brought in ($R3
; "failed" when a rename fails).
Function TarvelCheckOne
  ${If} $R3 == ""
    StrCpy $R9 "$INSTDIR\$R9"
    Call TarvelReplaceable
    StrCpy $R3 $R8
  ${EndIf}
FunctionEnd
Function TarvelAsideOne
  StrCpy $R2 $R9
  StrCpy $R9 "$INSTDIR\$R2"
  !insertmacro TARVEL_ATTRIBUTES
  ${If} $R7 <> -1
  ${AndIf} $R3 == ""
    ClearErrors
    Rename "$INSTDIR\$R2" "$TarvelAside\$R2"
    ${If} ${Errors}
      StrCpy $R3 "failed"
    ${EndIf}
  ${EndIf}
FunctionEnd
Function TarvelBringInOne
  ${If} $R3 == ""
    ClearErrors
    Rename "$TarvelStage\$R9" "$INSTDIR\$R9"
    ${If} ${Errors}
      StrCpy $R3 "failed"
    ${EndIf}
  ${EndIf}
FunctionEnd

; Undoing: what was brought in without an old counterpart leaves; what was set aside goes back,
; after the new file of that name (or the template's new uninstaller) leaves.
Function TarvelBackOne
  ${If} ${FileExists} "$INSTDIR\$R9"
  ${OrIf} ${FileExists} "$INSTDIR\$R9\*.*"
    Rename "$INSTDIR\$R9" "$TarvelStage\$R9"
  ${EndIf}
  Rename "$TarvelAside\$R9" "$INSTDIR\$R9"
FunctionEnd
Function TarvelRecoverOne
  ${IfNot} ${FileExists} "$INSTDIR\$R9"
  ${AndIfNot} ${FileExists} "$INSTDIR\$R9\*.*"
    Rename "$TarvelAside\$R9" "$INSTDIR\$R9"
  ${EndIf}
FunctionEnd
Function TarvelOutOne
  ${IfNot} ${FileExists} "$TarvelStage\$R9"
  ${AndIfNot} ${FileExists} "$TarvelStage\$R9\*.*"
  ${AndIfNot} ${FileExists} "$TarvelAside\$R9"
  ${AndIfNot} ${FileExists} "$TarvelAside\$R9\*.*"
    Rename "$INSTDIR\$R9" "$TarvelStage\$R9"
  ${EndIf}
FunctionEnd

Function TarvelSwitch
  InitPluginsDir
  FileOpen $R3 "${TARVEL_STAGED_LIST}" w
  StrCpy $R5 $TarvelStage
  GetFunctionAddress $R6 TarvelListOne
  Call TarvelEachIn
  FileClose $R3
  StrCpy $R3 ""
  GetFunctionAddress $R6 TarvelCheckOne
  Call TarvelEachStaged
  ${If} $R3 != ""
    StrCpy $R0 $R3
    Call TarvelUndo
    MessageBox MB_OK|MB_ICONSTOP "Tarvel could not be upgraded: $R0.$\n$\nThe installed Tarvel has been left as it was." /SD IDOK
    Abort "$R0; the installed Tarvel has been left as it was."
  ${EndIf}
  GetFunctionAddress $R6 TarvelAsideOne
  Call TarvelEachStaged
  GetFunctionAddress $R6 TarvelBringInOne
  Call TarvelEachStaged
  ${If} $R3 != ""
    Call TarvelUndo
    MessageBox MB_OK|MB_ICONSTOP "Tarvel could not be upgraded: a file in $INSTDIR could not be renamed.$\n$\nThe installed Tarvel has been left as it was." /SD IDOK
    Abort "A file could not be renamed; the installed Tarvel has been left as it was."
  ${EndIf}
  ; The old files go now, or, if something still holds one, when the system next starts. (The
  ; installer's working folder is where its files go: not one being removed.)
  SetOutPath "$INSTDIR"
  StrCpy $R9 $TarvelAside
  Call TarvelRemoveSoon
  StrCpy $R9 $TarvelStage
  Call TarvelRemoveSoon
  StrCpy $TarvelStage ""
  ; The template's shortcuts start in the folder its files went to: the staging folder.
  ${If} ${FileExists} "$SMPROGRAMS\$STARTMENU_FOLDER\Tarvel.lnk"
    CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Tarvel.lnk" "$INSTDIR\tarvel.exe"
    CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Uninstall.lnk" "$INSTDIR\Uninstall.exe"
  ${EndIf}
FunctionEnd

; Where Tarvel was installed elsewhere before: the old folder loses its copy of each file of
; this version (Uninstall.exe among them) and its uninstaller, then the folder itself if nothing
; else is in it.
Function TarvelRemoveOldOne
  StrCpy $R9 "$TarvelPrevFolder\$R9"
  Call TarvelRemoveSoon
FunctionEnd
Function TarvelRemoveOld
  GetFunctionAddress $R6 TarvelRemoveOldOne
  Call TarvelEachStaged
  StrCpy $R9 "${TARVEL_UNINSTALLER}"
  Call TarvelRemoveOldOne
  RMDir "$TarvelPrevFolder"
FunctionEnd

; Puts everything back as it was before TarvelStageBegin: files, registry entry, shortcuts.
Function TarvelUndo
  ${If} $TarvelStage == ""
    Return
  ${EndIf}
  SetOutPath "$TEMP"
  ; An uninstaller in the folder before is set aside, and comes back.
  StrCpy $R9 "$TarvelAside\${TARVEL_UNINSTALLER}"
  !insertmacro TARVEL_ATTRIBUTES
  StrCpy $R1 $R7
  GetFunctionAddress $R6 TarvelOutOne
  Call TarvelEachStaged
  StrCpy $R5 $TarvelAside
  GetFunctionAddress $R6 TarvelBackOne
  Call TarvelEachIn
  ${If} $R1 = -1
    ; The template's, in a folder that had none.
    Delete "$INSTDIR\${TARVEL_UNINSTALLER}"
  ${EndIf}
  RMDir /r "$TarvelStage"
  ; Only if all went back: never lose an old file.
  RMDir "$TarvelAside"
  StrCpy $TarvelStage ""
  ${If} $TarvelPrevEntry != ""
    WriteRegStr SHCTX $TarvelPrevEntry "DisplayVersion" $TarvelPrevVersion
    WriteRegStr SHCTX $TarvelPrevEntry "UninstallString" $TarvelPrevUninstall
    ; An older version's Uninstall.exe, which does not wait, has a quiet string that makes it.
    ${If} $TarvelPrevQuiet == ""
      DeleteRegValue SHCTX $TarvelPrevEntry "QuietUninstallString"
    ${Else}
      WriteRegStr SHCTX $TarvelPrevEntry "QuietUninstallString" $TarvelPrevQuiet
    ${EndIf}
    WriteRegStr SHCTX $TarvelPrevEntry "DisplayIcon" $TarvelPrevIcon
    WriteRegStr SHCTX "${TARVEL_OWN_KEY}\Tarvel" "" $TarvelPrevFolder
    ${If} ${FileExists} "$SMPROGRAMS\$STARTMENU_FOLDER\Tarvel.lnk"
      SetOutPath "$TarvelPrevFolder"
      CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Tarvel.lnk" "$TarvelPrevFolder\tarvel.exe"
      CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Uninstall.lnk" "$TarvelPrevFolder\Uninstall.exe"
    ${EndIf}
  ${Else}
    ; The entry as the template wrote it, or as TarvelAfterCopy has rewritten it.
    StrCpy $R0 '"$INSTDIR\${TARVEL_UNINSTALLER}"'
    Call TarvelFindEntryOf
    ${If} $R1 == ""
      StrCpy $R0 '"$INSTDIR\Uninstall.exe"'
      Call TarvelFindEntryOf
    ${EndIf}
    ${If} $R1 != ""
      DeleteRegKey SHCTX $R1
    ${EndIf}
    DeleteRegKey SHCTX "${TARVEL_OWN_KEY}\Tarvel"
    DeleteRegKey /ifempty SHCTX "${TARVEL_OWN_KEY}"
    Delete "$SMPROGRAMS\$STARTMENU_FOLDER\Tarvel.lnk"
    Delete "$SMPROGRAMS\$STARTMENU_FOLDER\Uninstall.lnk"
    RMDir "$SMPROGRAMS\$STARTMENU_FOLDER"
  ${EndIf}
  ${If} $TarvelPrevFolder != $INSTDIR
    RMDir "$INSTDIR"
  ${EndIf}
FunctionEnd

; Stopped (a file of the new version that could not be written, or an Abort): whatever is
; staged is undone.
Function .onInstFailed
  ${If} $TarvelStage != ""
    Call TarvelUndo
    DetailPrint "Stopped: the files copied so far have been removed, and a Tarvel installed before is as it was."
  ${EndIf}
FunctionEnd

; Uninstalling: what an upgrade could not remove at once (a file some program still held when
; it finished) would keep the install folder from going.
Function un.TarvelRemoveStaging
  RMDir /r "$INSTDIR\${TARVEL_NEW_DIR}"
  RMDir /r "$INSTDIR\${TARVEL_OLD_DIR}"
FunctionEnd
