@echo off
rem The Start menu's "Vek Voro Demo Hotel": makes the demo hotel in the
rem user's VekVoro folder on first use, points the program at it (the
rem user's own SYSPATH.DBF, as Locate Data's "Open the Demo Hotel" does)
rem and starts the program. Arguments go to the program (--screenshot FILE).
setlocal
set "demo=%USERPROFILE%\VekVoro"
if not exist "%demo%\account.dbf" (
    echo Making the demo hotel in %demo% ...
    "%~dp0vekvoro-admin.exe" create-data "%demo%" --demo
    if errorlevel 1 goto failed
)
if not exist "%LOCALAPPDATA%\vekvoro" mkdir "%LOCALAPPDATA%\vekvoro"
"%~dp0vekvoro-admin.exe" write-syspath "%LOCALAPPDATA%\vekvoro" "%demo%" "%demo%\Letters"
if errorlevel 1 goto failed
start "" "%~dp0vekvoro.exe" %*
exit /b 0
:failed
pause
exit /b 1
