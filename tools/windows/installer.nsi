; The Windows installer: the program's folder (tools/windows/make-installer.sh lists its files)
; into Program Files\Tovrel\Vexmor link parser for all users, or without administrator rights
; into the user's own programs folder (%LOCALAPPDATA%\Programs\Tovrel\Vexmor link parser; on the
; command line /AllUsers or /CurrentUser), an entry in the Start menu, an uninstaller that takes
; away what was installed. A later run proposes the earlier install's folder and installs over
; it, through the earlier uninstaller first, so that no file of the earlier version stays.
; makensis -DVERSION=... -DOUTFILE=... -DICON=... -DINSTALL_FILES=... -DUNINSTALL_FILES=...
Unicode true
; Debian's makensis makes a 32-bit installer unless told
Target amd64-unicode
SetCompressor /SOLID lzma

!define PRODUCT "Vexmor link parser"
!define PROGRAM "vexmor-link-parser.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VexmorLinkParser"
; how many folders, from the install folder up, the installer made (the uninstaller removes
; those, once empty, and no other)
!define CREATED_FOLDERS "CreatedFolders"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "Tovrel\${PRODUCT}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INIT_TEXT_ALLUSERSNOTPOSSIBLE \
    "Чтобы установить ${PRODUCT} для всех пользователей, нужны права администратора."
!include "MultiUser.nsh"
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1049 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1049 "CompanyName" "Tovrel"
VIAddVersionKey /LANG=1049 "LegalCopyright" "© Tovrel, лицензия MIT"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка ${PRODUCT}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Var earlierFolder
Var earlierCreated
Var created

; MultiUser puts the mode's folder into $INSTDIR: a folder given with /D= stays, and the
; uninstaller keeps to its own folder.
Function .onInit
    StrCpy $0 $INSTDIR
    !insertmacro MULTIUSER_INIT
    ${IfThen} $0 != "" ${|} StrCpy $INSTDIR $0 ${|}
FunctionEnd

Function un.onInit
    StrCpy $0 $INSTDIR
    !insertmacro MULTIUSER_UNINIT
    StrCpy $INSTDIR $0
FunctionEnd

; WaitUntilClosed FOLDER: while the program of FOLDER runs (Windows lets no one write to a
; running program's file), the user is asked to close it; Cancel, and a silent run, give up.
!macro WaitUntilClosed un
Function ${un}WaitUntilClosed
    Exch $0
    Push $1
    ${Do}
        ${IfNot} ${FileExists} "$0\${PROGRAM}"
            ${Break}
        ${EndIf}
        ClearErrors
        FileOpen $1 "$0\${PROGRAM}" a
        ${IfNot} ${Errors}
            FileClose $1
            ${Break}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "Программа ${PRODUCT} запущена. Закройте её и нажмите «Повтор»." \
            /SD IDCANCEL IDRETRY retry
        Abort "Программа ${PRODUCT} запущена: ничего не изменено."
        retry:
    ${Loop}
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro WaitUntilClosed ""
!insertmacro WaitUntilClosed "un."

; RemoveCreatedFolders FOLDER COUNT: FOLDER and the folders above it, COUNT in all, each only
; once it is empty; the first that stays ends it.
!macro RemoveCreatedFolders un
Function ${un}RemoveCreatedFolders
    Exch $1
    Exch
    Exch $0
    ${DoWhile} $1 > 0
        ClearErrors
        RMDir $0
        ${If} ${Errors}
            ${Break}
        ${EndIf}
        ${${un}GetParent} $0 $0
        IntOp $1 $1 - 1
    ${Loop}
    Pop $0
    Pop $1
FunctionEnd
!macroend
!insertmacro RemoveCreatedFolders ""
!insertmacro RemoveCreatedFolders "un."

Section "-${PRODUCT}" installSection
    Push $INSTDIR
    Call WaitUntilClosed
    ; the install of this mode that is there already, and the folders its installer made (one,
    ; its own, where an installer of before kept no count)
    ReadRegStr $earlierFolder SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegDWORD $earlierCreated SHCTX "${UNINSTALL_KEY}" "${CREATED_FOLDERS}"
    ${If} $earlierCreated == ""
        StrCpy $earlierCreated 1
    ${EndIf}
    ${If} $earlierFolder != ""
    ${AndIfNot} ${FileExists} "$earlierFolder\Uninstall.exe"
        StrCpy $earlierFolder ""
    ${EndIf}
    ${If} $earlierFolder != ""
    ${AndIf} $earlierFolder != $INSTDIR
        Push $earlierFolder
        Call WaitUntilClosed
    ${EndIf}

    ; the folders this install makes: from the install folder up to the first that exists
    StrCpy $created 0
    StrCpy $0 $INSTDIR
    ${DoUntil} ${FileExists} "$0\*.*"
        IntOp $created $created + 1
        ${GetParent} $0 $0
        ${IfThen} $0 == "" ${|} ${ExitDo} ${|}
    ${Loop}

    ; The earlier uninstaller takes away exactly the earlier version's files, running in place
    ; (_?=) so that it is waited for; the earlier folders go too where the new install is
    ; elsewhere, and are the new install's own where it is the same.
    ${If} $earlierFolder != ""
        ExecWait '"$earlierFolder\Uninstall.exe" /S /$MultiUser.InstallMode _?=$earlierFolder'
        Delete "$earlierFolder\Uninstall.exe"
        ${If} $earlierFolder == $INSTDIR
            StrCpy $created $earlierCreated
        ${Else}
            Push $earlierFolder
            Push $earlierCreated
            Call RemoveCreatedFolders
        ${EndIf}
    ${EndIf}

    !include "${INSTALL_FILES}"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Tovrel"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
        '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
        '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "${CREATED_FOLDERS}" $created
    ; in KB, as the installed programs' list shows it
    SectionGetSize ${installSection} $0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    Push $INSTDIR
    Call un.WaitUntilClosed
    ReadRegDWORD $created SHCTX "${UNINSTALL_KEY}" "${CREATED_FOLDERS}"
    ${If} $created == ""
        StrCpy $created 1
    ${EndIf}
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    !include "${UNINSTALL_FILES}"
    Delete "$INSTDIR\Uninstall.exe"
    Push $INSTDIR
    Push $created
    Call un.RemoveCreatedFolders
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
