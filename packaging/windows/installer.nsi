; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer: the game for every account of the machine (Program Files, for an
; administrator) or for the one who installs it (their own Programs folder), as NSIS's MultiUser
; chooses; its Start-menu entry; its uninstall entry; an uninstaller that takes away exactly what was
; installed. In French or English, as the system's language is. makensis is given, with -D:
;   VERSION        the game's version, such as 1.0.0 (and VERSION_QUAD, 1.0.0.0)
;   DEVELOPER      who makes it: the uninstall entry's publisher, and the key kept under Software
;   SUMMARY        one line that says what it is
;   HOMEPAGE       its home page, or nothing
;   STAGING        the folder of what is installed (cmake --install's)
;   FILES          a file of NSIS lines that delete those files and folders again
;   ICON, LICENSE  the program's icon and the licence the installer shows
;   OUTFILE        the installer to make
; Silent: /S; for the one who installs it alone: /CurrentUser (/AllUsers for the machine); elsewhere
; than the default folder: /D=FOLDER, last.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!define NAME "TILEROOTS"
!define PROGRAM "tileroots.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${NAME}"
!define DEVELOPER_KEY "Software\${DEVELOPER}\${NAME}"

Name "${NAME}"
OutFile "${OUTFILE}"
BrandingText "${NAME} ${VERSION}"

; For the machine or for one user: an administrator is asked which (and gets the machine by
; default), anyone else installs for themselves; the uninstaller finds which from where the uninstall
; entry is kept.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${NAME}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${DEVELOPER_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME ""
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "UninstallString"
!include MultiUser.nsh
!include MUI2.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first is the one for systems in neither language.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "French"

VIProductVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${NAME}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${SUMMARY}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${DEVELOPER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "GNU General Public License, version 3 or later"

Function .onInit
    ; MultiUser sets the default folder of the mode it chose: /D= comes before it.
    StrCpy $0 $INSTDIR
    !insertmacro MULTIUSER_INIT
    StrCmp $0 "" +2
    StrCpy $INSTDIR $0
FunctionEnd

Function un.onInit
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "${NAME}"
    SetOutPath "$INSTDIR"
    File /r "${STAGING}\*.*"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    ; SHCTX: the machine's registry (HKLM) or the user's (HKCU), as MultiUser chose.
    WriteRegStr SHCTX "${DEVELOPER_KEY}" "" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${DEVELOPER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Comments" "${SUMMARY}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    !if "${HOMEPAGE}" != ""
        WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
    !endif

    CreateDirectory "$SMPROGRAMS\${NAME}"
    CreateShortcut "$SMPROGRAMS\${NAME}\${NAME}.lnk" "$INSTDIR\${PROGRAM}"
SectionEnd

Section "Uninstall"
    ; What was installed, file by file, then the folders it leaves empty: nothing else of the folder.
    !include "${FILES}"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    ; An install for one user made its Programs folder, which goes where nothing else is in it.
    ${If} $MultiUser.InstallMode == "CurrentUser"
        RMDir "$LOCALAPPDATA\Programs"
    ${EndIf}

    Delete "$SMPROGRAMS\${NAME}\${NAME}.lnk"
    RMDir "$SMPROGRAMS\${NAME}"

    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    DeleteRegKey SHCTX "${DEVELOPER_KEY}"
    DeleteRegKey /ifempty SHCTX "Software\${DEVELOPER}"
SectionEnd
