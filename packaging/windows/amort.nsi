; The Windows installer of amort (makensis, from scripts/package-windows): both programs and the
; README into Program Files, a Start-menu entry that opens amort in a console, amort-schedule on
; the system's PATH, and an uninstaller that takes all of it away again.
; Defines given by the script: VERSION, PROGRAMS (the folder of the two .exe), README, OUTFILE.
Unicode true
Target amd64-unicode
!include WinMessages.nsh
SetCompressor /SOLID lzma
Name "amort ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\amort"
RequestExecutionLevel admin
ShowInstDetails show

!define uninstallKey "Software\Microsoft\Windows\CurrentVersion\Uninstall\amort"
!define environmentKey "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "amort"
  SetRegView 64
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}\amort.exe"
  File "${PROGRAMS}\amort-schedule.exe"
  File "/oname=README.md" "${README}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\amort"
  ; A console program: Windows opens a console for it.
  CreateShortcut "$SMPROGRAMS\amort\amort.lnk" "$INSTDIR\amort.exe"
  ; The folder once on the system's PATH, at its end.
  ReadRegStr $0 HKLM "${environmentKey}" "Path"
  StrCmp $0 "" 0 +3
    WriteRegExpandStr HKLM "${environmentKey}" "Path" "$INSTDIR"
    Goto pathDone
  Push "$0"
  Push "$INSTDIR"
  Call ContainsEntry
  Pop $1
  StrCmp $1 "yes" pathDone
  WriteRegExpandStr HKLM "${environmentKey}" "Path" "$0;$INSTDIR"
  pathDone:
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  WriteRegStr HKLM "${uninstallKey}" "DisplayName" "amort"
  WriteRegStr HKLM "${uninstallKey}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${uninstallKey}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${uninstallKey}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${uninstallKey}" "NoModify" 1
  WriteRegDWORD HKLM "${uninstallKey}" "NoRepair" 1
SectionEnd

; Stack: PATH, ENTRY -> "yes" when ENTRY is one of PATH's ";"-separated entries, else "no".
Function ContainsEntry
  Exch $R1 ; entry
  Exch
  Exch $R0 ; path
  Push $R2
  Push $R3
  Push $R4
  StrCpy $R0 ";$R0;"
  StrCpy $R1 ";$R1;"
  StrLen $R3 $R1
  StrCpy $R4 0
  loop:
    StrCpy $R2 $R0 $R3 $R4
    StrCmp $R2 "" notFound
    StrCmp $R2 $R1 found
    IntOp $R4 $R4 + 1
    Goto loop
  found:
    StrCpy $R0 "yes"
    Goto done
  notFound:
    StrCpy $R0 "no"
  done:
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; Stack: PATH, ENTRY -> PATH without that entry.
Function un.RemoveEntry
  Exch $R1 ; entry
  Exch
  Exch $R0 ; path
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  StrCpy $R0 ";$R0;"
  StrCpy $R1 ";$R1;"
  StrLen $R3 $R1
  StrCpy $R4 0
  loop:
    StrCpy $R2 $R0 $R3 $R4
    StrCmp $R2 "" done
    StrCmp $R2 $R1 0 next
      StrCpy $R5 $R0 $R4
      IntOp $R2 $R4 + $R3
      StrCpy $R2 $R0 "" $R2
      StrCpy $R0 "$R5;$R2"
      Goto loop
    next:
    IntOp $R4 $R4 + 1
    Goto loop
  done:
  ; The separators added above go again.
  StrCpy $R0 $R0 "" 1
  StrCpy $R0 $R0 -1
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

Section "Uninstall"
  SetRegView 64
  Delete "$INSTDIR\amort.exe"
  Delete "$INSTDIR\amort-schedule.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  SetShellVarContext all
  Delete "$SMPROGRAMS\amort\amort.lnk"
  RMDir "$SMPROGRAMS\amort"
  ReadRegStr $0 HKLM "${environmentKey}" "Path"
  Push "$0"
  Push "$INSTDIR"
  Call un.RemoveEntry
  Pop $0
  WriteRegExpandStr HKLM "${environmentKey}" "Path" "$0"
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  DeleteRegKey HKLM "${uninstallKey}"
SectionEnd
