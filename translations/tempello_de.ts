<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <location filename="../platform/system/ShareDialog.cpp" line="31"/>
        <source>size unknown</source>
        <translation>Größe unbekannt</translation>
    </message>
    <message>
        <location filename="../platform/system/ShareDialog.cpp" line="68"/>
        <source>Save a Copy</source>
        <translation>Kopie sichern</translation>
    </message>
    <message>
        <location filename="../platform/system/ShareDialog.cpp" line="73"/>
        <source>Save Copies In</source>
        <translation>Kopien sichern in</translation>
    </message>
</context>
<context>
    <name>RecapView</name>
    <message>
        <location filename="../app/controls/RecapView.cpp" line="34"/>
        <source>FRAMES</source>
        <translation>BILDER</translation>
    </message>
    <message>
        <location filename="../app/controls/RecapView.cpp" line="34"/>
        <source>INTERVAL</source>
        <translation>INTERVALL</translation>
    </message>
    <message>
        <location filename="../app/controls/RecapView.cpp" line="35"/>
        <source>EFFECTS</source>
        <translation>EFFEKTE</translation>
    </message>
</context>
<context>
    <name>tempello::CaptureView</name>
    <message>
        <location filename="../app/controls/CaptureView.cpp" line="33"/>
        <source>CAPTURE</source>
        <translation>AUFNAHME</translation>
    </message>
    <message>
        <location filename="../app/controls/CaptureView.cpp" line="35"/>
        <source>OUTPUT</source>
        <translation>FILM</translation>
    </message>
</context>
<context>
    <name>tempello::ViewController</name>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="65"/>
        <location filename="../app/camera/ViewController.cpp" line="328"/>
        <source>Tempello</source>
        <translation>Tempello</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="344"/>
        <source>Tempello — frame %1 of %2</source>
        <translation>Tempello — Bild %1 von %2</translation>
    </message>
</context>
<context>
    <name>tempello::gallery::BottomBar</name>
    <message>
        <location filename="../app/gallery/BottomBar.cpp" line="20"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location filename="../app/gallery/BottomBar.cpp" line="21"/>
        <source>Select Items</source>
        <translation>Objekte auswählen</translation>
    </message>
    <message>
        <location filename="../app/gallery/BottomBar.cpp" line="22"/>
        <source>Share</source>
        <translation>Teilen</translation>
    </message>
</context>
<context>
    <name>tempello::gallery::CustomPlayerVC</name>
    <message>
        <location filename="../app/gallery/CustomPlayerVC.cpp" line="88"/>
        <source>Delete this video?</source>
        <translation>Dieses Video löschen?</translation>
    </message>
    <message>
        <location filename="../app/gallery/CustomPlayerVC.cpp" line="89"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location filename="../app/gallery/CustomPlayerVC.cpp" line="231"/>
        <source>The file is not a video that can be decoded here.</source>
        <translation>Die Datei ist kein Video, das hier dekodiert werden kann.</translation>
    </message>
    <message>
        <location filename="../app/gallery/CustomPlayerVC.cpp" line="233"/>
        <source>This video cannot be played.</source>
        <translation>Dieses Video kann nicht abgespielt werden.</translation>
    </message>
</context>
<context>
    <name>tempello::gallery::GalleryNavigation</name>
    <message>
        <location filename="../app/gallery/GalleryNavigation.cpp" line="105"/>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <location filename="../app/gallery/GalleryNavigation.cpp" line="108"/>
        <source>Cannot Share</source>
        <translation>Teilen nicht möglich</translation>
    </message>
</context>
<context>
    <name>tempello::gallery::GalleryViewController</name>
    <message>
        <location filename="../app/gallery/GalleryViewController.cpp" line="38"/>
        <source>Delete videos</source>
        <translation>Videos löschen</translation>
    </message>
    <message>
        <location filename="../app/gallery/GalleryViewController.cpp" line="39"/>
        <source>Delete this video?</source>
        <translation>Dieses Video löschen?</translation>
    </message>
    <message numerus="yes">
        <location filename="../app/gallery/GalleryViewController.cpp" line="40"/>
        <source>Delete %n videos?</source>
        <translation>
            <numerusform>%n Video löschen?</numerusform>
            <numerusform>%n Videos löschen?</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../app/gallery/GalleryViewController.cpp" line="42"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location filename="../app/gallery/GalleryViewController.cpp" line="51"/>
        <source>No videos yet</source>
        <translation>Noch keine Videos</translation>
    </message>
    <message>
        <location filename="../app/gallery/GalleryViewController.cpp" line="54"/>
        <source>Videos you record appear here.</source>
        <translation>Hier erscheinen die Videos, die du aufnimmst.</translation>
    </message>
    <message>
        <location filename="../app/gallery/GalleryViewController.cpp" line="209"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location filename="../app/gallery/GalleryViewController.cpp" line="209"/>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
</context>
<context>
    <name>tempello::gallery::PlayerTopBar</name>
    <message>
        <location filename="../app/gallery/PlayerTopBar.cpp" line="31"/>
        <source>Videos</source>
        <translation>Videos</translation>
    </message>
</context>
<context>
    <name>tempello::gallery::TopBar</name>
    <message>
        <location filename="../app/gallery/TopBar.cpp" line="22"/>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <location filename="../app/gallery/TopBar.cpp" line="23"/>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
</context>
<context>
    <name>tempello::gallery::VideoCollectionCell</name>
    <message>
        <location filename="../app/gallery/VideoCollectionCell.cpp" line="58"/>
        <source>Cannot play</source>
        <translation>Nicht abspielbar</translation>
    </message>
</context>
<context>
    <name>tempello::system::ShareDialog</name>
    <message>
        <location filename="../platform/system/ShareDialog.cpp" line="86"/>
        <source>Share Video</source>
        <translation>Video teilen</translation>
    </message>
    <message>
        <location filename="../platform/system/ShareDialog.cpp" line="100"/>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <location filename="../platform/system/ShareDialog.cpp" line="108"/>
        <source>Save a Copy…</source>
        <translation>Kopie sichern …</translation>
    </message>
    <message>
        <location filename="../platform/system/ShareDialog.cpp" line="109"/>
        <source>Show in Folder</source>
        <translation>Im Ordner zeigen</translation>
    </message>
    <message>
        <location filename="../platform/system/ShareDialog.cpp" line="111"/>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <location filename="../platform/system/ShareDialog.cpp" line="139"/>
        <source>Saved a copy as %1.</source>
        <translation>Die Kopie wurde als %1 gesichert.</translation>
    </message>
    <message>
        <location filename="../platform/system/ShareDialog.cpp" line="140"/>
        <source>%1 exists; saved the copy as %2.</source>
        <translation>%1 existiert; die Kopie wurde als %2 gesichert.</translation>
    </message>
    <message>
        <location filename="../platform/system/ShareDialog.cpp" line="143"/>
        <source>Could not save a copy: %1</source>
        <translation>Die Kopie konnte nicht gesichert werden: %1</translation>
    </message>
    <message>
        <location filename="../platform/system/ShareDialog.cpp" line="154"/>
        <source>Could not open the folder %1.</source>
        <translation>Der Ordner %1 konnte nicht geöffnet werden.</translation>
    </message>
</context>
</TS>
