#!/bin/sh
# vekvoro-admin runs where there is no desktop: it may draw reports with
# QtGui but must not need Qt's widgets or its printer support, neither
# itself (NEEDED) nor through another library (ldd).
# Usage: admin_links_no_widgets.sh <vekvoro-admin> <yes|no: drawn reports built in>
set -eu
admin=$1
reports=$2
needed=$(readelf -d "$admin" | grep NEEDED || true)
loaded=$(ldd "$admin")
status=0
for library in libQt6Widgets libQt6PrintSupport; do
    if printf '%s\n%s\n' "$needed" "$loaded" | grep -q "$library"; then
        echo "vekvoro-admin needs $library:"
        printf '%s\n%s\n' "$needed" "$loaded" | grep "$library"
        status=1
    fi
done
# With the reports built in it draws them with QtGui; finding it shows the
# check read the right program.
if [ "$reports" = yes ] && ! printf '%s\n' "$needed" | grep -q libQt6Gui; then
    echo "vekvoro-admin was built with its reports but does not need libQt6Gui:"
    printf '%s\n' "$needed"
    status=1
fi
[ $status -eq 0 ] && echo "vekvoro-admin needs neither libQt6Widgets nor libQt6PrintSupport"
exit $status
