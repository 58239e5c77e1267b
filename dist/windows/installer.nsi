; The Windows program's per-user installer. tools/windows/package.sh builds it:
;
;   makensis -DPRODUCT_NAME=Vurn -DPUBLISHER=vurn -DVERSION=0.2.6
;            -DIDENTIFIER=app.vurn.desktop -DEXE=build/src/vurn-desktop.exe
;            -DEXE_NAME=vurn-desktop.exe -DOUTFILE=build/Vurn-0.2.6-setup.exe
;            -DLOADER=build/src/WebView2Loader.dll dist/windows/installer.nsi
;
; ICON may name another icon file; the default is the program's. LOADER is
; the web view runtime's loader, installed beside the program; a build
; without the web view host has none.
;
; Switches, as the program's update hand-off passes them:
;   /S         silent: no window at all (NSIS's own switch, upper case only)
;   /P         passive: the progress page only, no questions, closes by itself
;   /R         start the program once the install has finished
;   /UPDATE    an update over the existing install: into its folder, leaving
;              the Start-menu shortcut as the user left it
;   /ARGS ...  the arguments for that start of the program, up to the next
;              switch; the hand-off has quoted every one that holds a slash
;
; Per user, no elevation: the program goes to $LOCALAPPDATA\Programs\<product>.
; The uninstaller removes that and its registry entry only; the user's
; configuration ($APPDATA\<identifier>) and the web view's data
; ($LOCALAPPDATA\<identifier>) stay for a later install.

!macro Require NAME
  !ifndef ${NAME}
    !error "${NAME} is not defined: makensis -D${NAME}=..."
  !endif
!macroend
!insertmacro Require PRODUCT_NAME
!insertmacro Require PUBLISHER
!insertmacro Require VERSION
!insertmacro Require IDENTIFIER
!insertmacro Require EXE
!insertmacro Require EXE_NAME
!insertmacro Require OUTFILE
!ifndef ICON
  !define ICON "${__FILEDIR__}/../../icons/icon.ico"
!endif
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIER}"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT_NAME}.lnk"

; The program is x86-64 only, and so is its installer.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

Name "${PRODUCT_NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT_NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT_NAME} ${VERSION}"

; No copyright line to give.
!pragma warning disable 9100
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT_NAME} installer"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

Var Passive
Var RunWhenDone
Var Update
Var ProgramArgs

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipDirectoryPage
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipFinishPage
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Sets VAR to 1 when SWITCH stands on its own in PARAMETERS, else to 0.
!macro ReadSwitch PARAMETERS SWITCH VAR
  ClearErrors
  ${GetOptions} "${PARAMETERS}" "${SWITCH}" $R0
  ${If} ${Errors}
  ${OrIf} $R0 != ""
    StrCpy ${VAR} 0
  ${Else}
    StrCpy ${VAR} 1
  ${EndIf}
!macroend

Function .onInit
  ${GetParameters} $0
  !insertmacro ReadSwitch $0 "/P" $Passive
  !insertmacro ReadSwitch $0 "/R" $RunWhenDone
  !insertmacro ReadSwitch $0 "/UPDATE" $Update
  Push $0
  Call ProgramArguments
  Pop $ProgramArgs
FunctionEnd

; In: the installer's parameters. Out: the text after /ARGS up to the next
; switch that stands outside double quotes, trimmed. Not GetOptions: that
; takes apostrophes for quotes as well and strips one pair of enclosing
; quotes, which would join or split the program's arguments.
Function ProgramArguments
  Exch $0 ; the parameters, then the result
  Push $1 ; index
  Push $2 ; character
  Push $3 ; 1 inside double quotes
  Push $4 ; backslashes right before the character
  Push $5 ; where the arguments start; -1 until /ARGS is found
  Push $6 ; previous character
  Push $7
  StrCpy $1 0
  StrCpy $3 0
  StrCpy $4 0
  StrCpy $5 -1
  StrCpy $6 " "
  ${Do}
    StrCpy $2 $0 1 $1
    ${IfThen} $2 == "" ${|} ${ExitDo} ${|}
    ${If} $3 == 0
    ${AndIf} $6 == " "
    ${AndIf} $2 == "/"
      ${IfThen} $5 >= 0 ${|} ${ExitDo} ${|}
      StrCpy $7 $0 6 $1
      ${If} $7 == "/ARGS"
      ${OrIf} $7 == "/ARGS "
        IntOp $5 $1 + 5
      ${EndIf}
    ${EndIf}
    ; A double quote after an odd number of backslashes is a literal one.
    ${If} $2 == '"'
      IntOp $7 $4 % 2
      ${If} $7 == 0
        IntOp $3 1 - $3
      ${EndIf}
    ${EndIf}
    ${If} $2 == "\"
      IntOp $4 $4 + 1
    ${Else}
      StrCpy $4 0
    ${EndIf}
    StrCpy $6 $2
    IntOp $1 $1 + 1
  ${Loop}
  ${If} $5 < 0
    StrCpy $0 ""
  ${Else}
    IntOp $7 $1 - $5
    StrCpy $0 $0 $7 $5
  ${EndIf}
  ${Do}
    StrCpy $7 $0 1
    ${IfThen} $7 != " " ${|} ${ExitDo} ${|}
    StrCpy $0 $0 "" 1
  ${Loop}
  ${Do}
    StrCpy $7 $0 1 -1
    ${IfThen} $7 != " " ${|} ${ExitDo} ${|}
    StrCpy $0 $0 -1
  ${Loop}
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

Function SkipDirectoryPage
  ${If} $Passive == 1
  ${OrIf} $Update == 1
    Abort
  ${EndIf}
FunctionEnd

; With /R the program starts anyway, so the page would only ask again.
Function SkipFinishPage
  ${If} $Passive == 1
  ${OrIf} $RunWhenDone == 1
    Abort
  ${EndIf}
FunctionEnd

Function StartProgram
  ${If} $ProgramArgs == ""
    Exec '"$INSTDIR\${EXE_NAME}"'
  ${Else}
    Exec '"$INSTDIR\${EXE_NAME}" $ProgramArgs'
  ${EndIf}
FunctionEnd

; The program starts the installer and exits at once; give it up to ten
; seconds to let go of its file before the file is replaced.
Function WaitForProgramExit
  ${IfNot} ${FileExists} "$INSTDIR\${EXE_NAME}"
    Return
  ${EndIf}
  StrCpy $1 0
  ${Do}
    ClearErrors
    FileOpen $0 "$INSTDIR\${EXE_NAME}" a
    ${IfNot} ${Errors}
      FileClose $0
      ${ExitDo}
    ${EndIf}
    IntOp $1 $1 + 1
    ${IfThen} $1 >= 50 ${|} ${ExitDo} ${|}
    Sleep 200
  ${Loop}
FunctionEnd

Section "Install"
  ${If} $Passive == 1
    SetAutoClose true
  ${EndIf}
  SetOutPath "$INSTDIR"
  Call WaitForProgramExit
  File "/oname=${EXE_NAME}" "${EXE}"
  !ifdef LOADER
    File "/oname=WebView2Loader.dll" "${LOADER}"
  !endif
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  SetShellVarContext current
  ${If} $Update == 0
    CreateShortcut "${SHORTCUT}" "$INSTDIR\${EXE_NAME}"
  ${EndIf}

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE_NAME},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function .onInstSuccess
  ${If} $RunWhenDone == 1
    Call StartProgram
  ${EndIf}
FunctionEnd

; Removes exactly what the install put down; the folder goes only if nothing
; else is left in it.
Section "Uninstall"
  Delete "$INSTDIR\${EXE_NAME}"
  ${If} ${FileExists} "$INSTDIR\${EXE_NAME}"
    MessageBox MB_OK|MB_ICONEXCLAMATION \
      "${PRODUCT_NAME} is still running. Close it and run the uninstaller again." /SD IDOK
    Abort
  ${EndIf}
  !ifdef LOADER
    Delete "$INSTDIR\WebView2Loader.dll"
  !endif
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"

  SetShellVarContext current
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
