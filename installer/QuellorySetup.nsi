; The suite's setup program: installs the staged Windows program folder for
; every user of the machine, registers an uninstaller, and removes exactly
; what it installed. installer/make-setup builds it; the defines it passes:
;   VERSION       the suite's version, 1 to 4 numbers (0.1.0)
;   VERSION_QUAD  the same as four numbers, for the version resource
;   FILE_LIST     the include that tools/make-install-list wrote
;   ICON          the suite's icon (.ico)
;   WELCOME       the picture beside the welcome and finish pages (164x314 BMP)
;   OUTFILE       the setup program to write
;
; Which files are ours is kept in the installed folder (uninstall.lst, one
; relative name a line, then the folders, deepest first). The uninstaller
; and the next setup remove what that list names and nothing else, so a
; user's files stay and an older version's files do not.

Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include "${FILE_LIST}"

!define SUITE "Quellory Suite"
!define PUBLISHER "Quellory"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quellory"
!define OUR_FILES "uninstall.lst"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT "Quellory Navigator.lnk"
; Video Heron, product 123 of the launcher's catalogue: the launcher finds
; it installed by this key's ExePath (the 32-bit view, as NSIS writes).
!define HERON_SHORTCUT "Video Heron.lnk"
!define PRODUCTS_KEY "SoftWare\Quellory"
!define HERON_KEY "${PRODUCTS_KEY}\123"

Name "${SUITE}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Quellory"
; An upgrade goes where the suite is now (the command line's /D= wins).
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
; A file that cannot be written stops the setup: no half-new installation.
AllowSkipFiles off
BrandingText "${SUITE} ${VERSION}"

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey ProductName "${SUITE}"
VIAddVersionKey CompanyName "${PUBLISHER}"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey FileDescription "${SUITE} Setup"
VIAddVersionKey LegalCopyright "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WELCOME}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${WELCOME}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; What went wrong, for the message when the setup stops.
Var Failure
; 1 when no installation of the suite was here before: a failed setup then
; takes away what it wrote.
Var Fresh

; The functions both programs need; the uninstaller's carry the "un." prefix.
!macro QUELLORY_REMOVAL_FUNCTIONS un
; Pushes 1 when the name on the stack is a plain relative name inside the
; folder (no drive, no leading \, no .., no /), else 0: a changed list can
; never reach outside the installed folder.
Function ${un}IsPlainName
  Exch $0
  Push $1
  Push $2
  Push $3
  StrCpy $2 $0 1
  ${If} $0 == ""
  ${OrIf} $2 == "\"
    StrCpy $0 0
  ${Else}
    StrCpy $1 0
    StrCpy $3 ""
    ${Do}
      StrCpy $2 $0 1 $1
      ${If} $2 == ""
        StrCpy $0 1
        ${ExitDo}
      ${EndIf}
      ${If} $2 == ":"
      ${OrIf} $2 == "/"
      ${OrIf} $2$3 == ".."
        StrCpy $0 0
        ${ExitDo}
      ${EndIf}
      StrCpy $3 $2
      IntOp $1 $1 + 1
    ${Loop}
  ${EndIf}
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; Pops a mode and a folder and goes through the folder's list of our files.
; "check": pushes the first listed file that cannot be opened for writing
; (a running program, a file without rights), else "". "remove": removes
; the listed files, then the listed folders that are empty, then the list;
; pushes "" when every file went, else the first one that stayed (the list
; is then kept). A missing list names nothing.
Function ${un}WalkOurFiles
  Exch $5
  Exch
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $3 ""
  ClearErrors
  FileOpen $1 "$0\${OUR_FILES}" r
  ${IfNot} ${Errors}
    ${Do}
      ClearErrors
      FileReadUTF16LE $1 $2
      ${If} ${Errors}
        ${ExitDo}
      ${EndIf}
      ; The line without its CR LF.
      ${Do}
        StrCpy $4 $2 1 -1
        ${If} $4 != "$\r"
        ${AndIf} $4 != "$\n"
          ${ExitDo}
        ${EndIf}
        StrCpy $2 $2 -1
      ${Loop}
      Push $2
      Call ${un}IsPlainName
      Pop $4
      ${If} $4 != 1
        ${Continue}
      ${EndIf}
      StrCpy $4 $2 1 -1
      ${If} $4 == "\"
        ${If} $5 == "remove"
          StrCpy $2 $2 -1
          RMDir "$0\$2"
        ${EndIf}
      ${ElseIf} ${FileExists} "$0\$2"
        ; (Testing the error flag clears it: one test per command.)
        ClearErrors
        ${If} $5 == "remove"
          Delete "$0\$2"
          ${If} ${Errors}
          ${AndIf} $3 == ""
            StrCpy $3 "$0\$2"
          ${EndIf}
        ${Else}
          FileOpen $4 "$0\$2" a
          ${If} ${Errors}
            StrCpy $3 "$0\$2"
            ${ExitDo}
          ${EndIf}
          FileClose $4
        ${EndIf}
      ${EndIf}
    ${Loop}
    FileClose $1
    ${If} $5 == "remove"
    ${AndIf} $3 == ""
      Delete "$0\${OUR_FILES}"
    ${EndIf}
  ${EndIf}
  StrCpy $0 $3
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
  Exch
  Pop $5
FunctionEnd

; Removes the Start-menu and desktop shortcuts (the shell folders of all users).
Function ${un}RemoveShortcuts
  Delete "$SMPROGRAMS\${SHORTCUT}"
  Delete "$DESKTOP\${SHORTCUT}"
  Delete "$SMPROGRAMS\${HERON_SHORTCUT}"
FunctionEnd

; Takes away Video Heron's registration: exactly its value, then its key
; and the products' key only when nothing else is left in them.
Function ${un}UnregisterHeron
  DeleteRegValue HKLM "${HERON_KEY}" "ExePath"
  DeleteRegKey /ifempty HKLM "${HERON_KEY}"
  DeleteRegKey /ifempty HKLM "${PRODUCTS_KEY}"
FunctionEnd
!macroend
!macro QUELLORY_WALK un mode folder result
  Push "${folder}"
  Push ${mode}
  Call ${un}WalkOurFiles
  Pop ${result}
!macroend
!insertmacro QUELLORY_REMOVAL_FUNCTIONS ""
!insertmacro QUELLORY_REMOVAL_FUNCTIONS "un."

; A failure is shown in a message box and, for the silent mode, also
; written to standard error when the caller gave one (QuellorySetup.exe /S
; 2>setup.log): GUI programs have none of their own.
!macro QUELLORY_REPORT_FAILURE text
  MessageBox MB_ICONSTOP "${text}" /SD IDOK
  System::Call 'kernel32::GetStdHandle(i -12) p .r9'
  ${If} $9 <> 0
  ${AndIf} $9 <> -1
    FileWrite $9 "${text}$\r$\n"
  ${EndIf}
!macroend

; Both programs stop at once without administrator rights: they write into
; Program Files and HKLM.
!macro QUELLORY_REQUIRE_ADMIN what
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    !insertmacro QUELLORY_REPORT_FAILURE "Administrator rights are needed to ${what} ${SUITE}."
    SetErrorLevel 740
    Quit
  ${EndIf}
!macroend

Section "${SUITE}" SecSuite
  SectionIn RO
  SetShellVarContext all
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  StrCpy $Fresh 1
  ${If} $0 != ""
  ${OrIf} ${FileExists} "$INSTDIR\${OUR_FILES}"
    StrCpy $Fresh 0
  ${EndIf}

  ; Nothing is touched while a file of ours is in use: the suite as it was
  ; stays whole. An installation elsewhere is moved here (one suite, one
  ; uninstall entry); the files of the version here go first, so that none
  ; is left stale when the new version no longer has it.
  StrCpy $Failure "is in use or cannot be written. Close the suite's programs and run the setup again."
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
    !insertmacro QUELLORY_WALK "" check $0 $1
    ${IfThen} $1 != "" ${|} Goto busy ${|}
  ${EndIf}
  !insertmacro QUELLORY_WALK "" check $INSTDIR $1
  ${IfThen} $1 != "" ${|} Goto busy ${|}
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
  ${AndIf} ${FileExists} "$0\${OUR_FILES}"
    DetailPrint "Removing the installation in $0"
    !insertmacro QUELLORY_WALK "" remove $0 $1
    ${IfThen} $1 != "" ${|} Goto busy ${|}
    Delete "$0\${UNINSTALLER}"
    RMDir "$0"
  ${EndIf}
  !insertmacro QUELLORY_WALK "" remove $INSTDIR $1
  ${IfThen} $1 != "" ${|} Goto busy ${|}
  Call RemoveShortcuts
  ; Its component registers Video Heron again where it now is.
  Call UnregisterHeron

  ; The list is written before the files, so that it names every file of
  ; ours however far the copying gets.
  SetOutPath "$INSTDIR"
  ClearErrors
  FileOpen $0 "$INSTDIR\${OUR_FILES}" w
  ${If} ${Errors}
    StrCpy $Failure "$INSTDIR\${OUR_FILES} could not be written."
    Abort $Failure
  ${EndIf}
  !insertmacro QUELLORY_WRITE_FILE_LIST $0
  FileClose $0
  ; A file of the new list that is here already (another program's, say)
  ; and in use stops the setup before anything is written.
  !insertmacro QUELLORY_WALK "" check $INSTDIR $1
  ${IfThen} $1 != "" ${|} Goto busy ${|}
  StrCpy $Failure "A file could not be written into $INSTDIR. Is a program of the suite running?"
  !insertmacro QUELLORY_INSTALL_FILES

  ClearErrors
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  ${If} ${Errors}
    StrCpy $Failure "$INSTDIR\${UNINSTALLER} could not be written."
    Abort $Failure
  ${EndIf}
  ; The shortcuts show the suite's icon, the first in navigator.exe.
  ClearErrors
  CreateShortCut "$SMPROGRAMS\${SHORTCUT}" "$INSTDIR\navigator.exe" "" "$INSTDIR\navigator.exe" 0
  ${If} ${Errors}
    StrCpy $Failure "The Start-menu shortcut $SMPROGRAMS\${SHORTCUT} could not be made."
    Abort $Failure
  ${EndIf}
  Return
busy:
  StrCpy $Failure "$1 $Failure"
  Abort $Failure
SectionEnd

; The converter window: its program, its Start-menu shortcut, and its key,
; written after the files so that the launcher never finds a path to a
; program not there yet.
Section "Video Heron" SecVideoHeron
  SetShellVarContext all
  StrCpy $Failure "A file could not be written into $INSTDIR. Is a program of the suite running?"
  !insertmacro QUELLORY_INSTALL_COMPONENT_VideoHeron
  ClearErrors
  CreateShortCut "$SMPROGRAMS\${HERON_SHORTCUT}" "$INSTDIR\VideoHeron.exe"
  ${If} ${Errors}
    StrCpy $Failure "The Start-menu shortcut $SMPROGRAMS\${HERON_SHORTCUT} could not be made."
    Abort $Failure
  ${EndIf}
  ClearErrors
  WriteRegStr HKLM "${HERON_KEY}" "ExePath" "$INSTDIR\VideoHeron.exe"
  ${If} ${Errors}
    StrCpy $Failure "Video Heron could not be registered under HKLM\${HERON_KEY}."
    Abort $Failure
  ${EndIf}
SectionEnd

Section "Desktop shortcut" SecDesktop
  ClearErrors
  CreateShortCut "$DESKTOP\${SHORTCUT}" "$INSTDIR\navigator.exe" "" "$INSTDIR\navigator.exe" 0
  ${If} ${Errors}
    StrCpy $Failure "The desktop shortcut $DESKTOP\${SHORTCUT} could not be made."
    Abort $Failure
  ${EndIf}
SectionEnd

; Last, so that a setup that fails leaves no entry in "Apps & features".
Section "-Register"
  ${GetSize} "$INSTDIR" "/S=0K /G=1" $1 $2 $3
  ClearErrors
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${SUITE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\navigator.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${If} ${Errors}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    StrCpy $Failure "The uninstaller could not be registered under HKLM\${UNINSTALL_KEY}."
    Abort $Failure
  ${EndIf}
SectionEnd

Function .onInit
  !insertmacro QUELLORY_REQUIRE_ADMIN "install"
  ; A desktop shortcut only on request, and in silent mode only when the
  ; installation being replaced had one.
  SetShellVarContext all
  ${If} ${Silent}
  ${AndIfNot} ${FileExists} "$DESKTOP\${SHORTCUT}"
    SectionSetFlags ${SecDesktop} 0
  ${EndIf}
FunctionEnd

Function .onInstFailed
  ${If} $Fresh == 1
    ; The list goes too when a file it names stays: that one was not ours
    ; (a busy file of the same name is why the setup failed).
    !insertmacro QUELLORY_WALK "" remove $INSTDIR $0
    Delete "$INSTDIR\${OUR_FILES}"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    Call RemoveShortcuts
    Call UnregisterHeron
  ${EndIf}
  !insertmacro QUELLORY_REPORT_FAILURE "${SUITE} ${VERSION} was not installed: $Failure"
FunctionEnd

Function un.onInit
  !insertmacro QUELLORY_REQUIRE_ADMIN "remove"
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  ; Nothing is removed while a file of ours is in use.
  !insertmacro QUELLORY_WALK "un." check $INSTDIR $0
  ${If} $0 == ""
    !insertmacro QUELLORY_WALK "un." remove $INSTDIR $0
  ${EndIf}
  ${If} $0 != ""
    !insertmacro QUELLORY_REPORT_FAILURE "$0 is in use or cannot be removed. Close the suite's programs and run the uninstaller again."
    Abort "$0 could not be removed."
  ${EndIf}
  ; The entry and the shortcuts belong to this folder only while the
  ; entry names it.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    Call un.RemoveShortcuts
    Call un.UnregisterHeron
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${EndIf}
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only when empty: files a user put here keep their folder.
  RMDir "$INSTDIR"
SectionEnd
