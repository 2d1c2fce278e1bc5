; What an upgrade (upgrade.nsh) does to files and folders one at a time: whether one can be
; renamed away, removing one now or at the next start, going through a folder or the list of
; staged names, and finding the Apps & features entry. Each says which registers it reads
; and sets.

; Whether path $R9 can be renamed away now: $R8 "" if so, else why not. A read-only file or a
; handle that does not share deletion stops a rename; a missing one is no obstacle.
Function TarvelReplaceable
  StrCpy $R8 ""
  System::Call 'kernel32::GetFileAttributesW(w R9) i .R7'
  ${If} $R7 = -1
    Return
  ${EndIf}
  IntOp $R7 $R7 & 1  ; FILE_ATTRIBUTE_READONLY
  ${If} $R7 <> 0
    StrCpy $R8 "$R9 is read-only"
    Return
  ${EndIf}
  ; DELETE access, sharing everything ourselves, FILE_FLAG_BACKUP_SEMANTICS for folders.
  System::Call 'kernel32::CreateFileW(w R9, i 0x10000, i 7, p 0, i 3, i 0x02000000, p 0) p .R7'
  ${If} $R7 P= -1
    StrCpy $R8 "$R9 is in use by another program"
    Return
  ${EndIf}
  System::Call 'kernel32::CloseHandle(p R7)'
FunctionEnd

; Whether $R9 exists (file or folder): $R7 the attributes, or -1.
!macro TARVEL_ATTRIBUTES
  System::Call 'kernel32::GetFileAttributesW(w R9) i .R7'
!macroend

; Removes $R9 now, or when the system next starts if something still holds it.
Function TarvelRemoveSoon
  !insertmacro TARVEL_ATTRIBUTES
  ${If} $R7 = -1
    Return
  ${EndIf}
  IntOp $R7 $R7 & 0x10  ; FILE_ATTRIBUTE_DIRECTORY
  ClearErrors
  ${If} $R7 <> 0
    RMDir /r "$R9"
  ${Else}
    Delete "$R9"
  ${EndIf}
  !insertmacro TARVEL_ATTRIBUTES
  ${If} $R7 <> -1
    ; MOVEFILE_DELAY_UNTIL_REBOOT, without asking the person installing to restart now.
    System::Call 'kernel32::MoveFileExW(w R9, p 0, i 4)'
  ${EndIf}
FunctionEnd

; The Apps & features entry whose UninstallString is $R0, in $R1; "" when there is none (its key
; sits under a folder of Software named after the system's maker).
Function TarvelFindEntryOf
  StrCpy $R2 0
  ${Do}
    EnumRegKey $R3 SHCTX "Software" $R2
    ${If} $R3 == ""
      StrCpy $R1 ""
      Return
    ${EndIf}
    StrCpy $R1 "Software\$R3\Windows\CurrentVersion\Uninstall\Tarvel"
    ReadRegStr $R4 SHCTX $R1 "UninstallString"
    ${If} $R4 == $R0
      Return
    ${EndIf}
    IntOp $R2 $R2 + 1
  ${Loop}
FunctionEnd

; Calls function $R6 with $R9 set to each name in folder $R5 (not "." or "..").
Function TarvelEachIn
  FindFirst $R4 $R9 "$R5\*.*"
  ${DoWhile} $R9 != ""
    ${If} $R9 != "."
    ${AndIf} $R9 != ".."
      Push $R4
      Push $R6
      Call $R6
      Pop $R6
      Pop $R4
    ${EndIf}
    FindNext $R4 $R9
  ${Loop}
  FindClose $R4
FunctionEnd

; The names staged, one a line, written once they are all in place: after a name is renamed in,
; the staging folder no longer says it was there.
!define TARVEL_STAGED_LIST "$PLUGINSDIR\tarvel-staged.txt"
Function TarvelListOne
  FileWrite $R3 "$R9$\n"
FunctionEnd

; Calls function $R6 with $R9 set to each staged name; none before the list is written.
Function TarvelEachStaged
  ClearErrors
  FileOpen $R4 "${TARVEL_STAGED_LIST}" r
  ${If} ${Errors}
    Return
  ${EndIf}
  ${Do}
    ClearErrors
    FileRead $R4 $R9
    ${If} ${Errors}
      ${Break}
    ${EndIf}
    StrCpy $R9 $R9 -1
    Push $R4
    Push $R6
    Call $R6
    Pop $R6
    Pop $R4
  ${Loop}
  FileClose $R4
FunctionEnd
