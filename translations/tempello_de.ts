<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AccountClient</name>
    <message>
        <location filename="../platform/account/AccountClient.cpp" line="14"/>
        <source>No account service is configured. Set provider/issuer and provider/clientId in %1.</source>
        <translation>Es ist kein Kontodienst eingerichtet. Tragen Sie provider/issuer und provider/clientId in %1 ein.</translation>
    </message>
</context>
<context>
    <name>OnboardingDialogs</name>
    <message>
        <location filename="../app/onboarding/OnboardingDialogs.cpp" line="26"/>
        <source>Tempello</source>
        <translation>Tempello</translation>
    </message>
    <message>
        <location filename="../app/onboarding/OnboardingDialogs.cpp" line="28"/>
        <source>Allow Tempello to use the camera?</source>
        <translation>Darf Tempello die Kamera verwenden?</translation>
    </message>
    <message>
        <location filename="../app/onboarding/OnboardingDialogs.cpp" line="29"/>
        <source>Allow Tempello to keep its videos in your Videos folder?</source>
        <translation>Darf Tempello seine Videos in Ihrem Videos-Ordner ablegen?</translation>
    </message>
    <message>
        <location filename="../app/onboarding/OnboardingDialogs.cpp" line="30"/>
        <source>Don&apos;t Allow</source>
        <translation>Nicht erlauben</translation>
    </message>
    <message>
        <location filename="../app/onboarding/OnboardingDialogs.cpp" line="31"/>
        <source>Allow</source>
        <translation>Erlauben</translation>
    </message>
    <message>
        <location filename="../app/onboarding/OnboardingDialogs.cpp" line="46"/>
        <location filename="../app/onboarding/OnboardingDialogs.cpp" line="47"/>
        <source>Allow Camera and Gallery access</source>
        <translation>Zugriff auf Kamera und Galerie erlauben</translation>
    </message>
    <message>
        <location filename="../app/onboarding/OnboardingDialogs.cpp" line="49"/>
        <source>Please provide access to the camera and the video library to capture and save videos in your Videos folder. Tap the &apos;Settings&apos; button to give these permissions in Tempello&apos;s permission settings</source>
        <translation>Bitte erlauben Sie den Zugriff auf die Kamera und die Videobibliothek, damit Tempello Videos aufnehmen und in Ihrem Videos-Ordner speichern kann. Tippen Sie auf „Einstellungen“, um die Berechtigungen in Tempellos Berechtigungseinstellungen zu erteilen</translation>
    </message>
    <message>
        <location filename="../app/onboarding/OnboardingDialogs.cpp" line="51"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location filename="../app/onboarding/OnboardingDialogs.cpp" line="52"/>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
</context>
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
    <name>tempello::RecapView</name>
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
    <name>tempello::SceneDelegate</name>
    <message>
        <location filename="../app/shell/SceneDelegate.cpp" line="22"/>
        <source>Tempello</source>
        <translation>Tempello</translation>
    </message>
</context>
<context>
    <name>tempello::ViewController</name>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="70"/>
        <location filename="../app/camera/ViewController.cpp" line="411"/>
        <source>Tempello</source>
        <translation>Tempello</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="97"/>
        <source>%1.
Connect it again: Tempello picks it up as soon as it is back.</source>
        <translation>%1.
Schließen Sie sie wieder an: Tempello verwendet sie, sobald sie zurück ist.</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="429"/>
        <source>Tempello — frame %1 of %2</source>
        <translation>Tempello — Bild %1 von %2</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="434"/>
        <source>Finishing the movie: 1 frame left to encode</source>
        <translation>Der Film wird fertiggestellt: noch 1 Bild zu kodieren</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="435"/>
        <source>Finishing the movie: %1 frames left to encode</source>
        <translation>Der Film wird fertiggestellt: noch %1 Bilder zu kodieren</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="437"/>
        <source>about %1 left</source>
        <translation>noch etwa %1</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="455"/>
        <source>Stored %1 frames in the video library.</source>
        <translation>%1 Bilder in der Videobibliothek gespeichert.</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="458"/>
        <source>%1 frames kept: they are stored the next time Tempello starts.</source>
        <translation>%1 Bilder behalten: Sie werden beim nächsten Start von Tempello gespeichert.</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="461"/>
        <source>Fewer than 2 frames were taken: nothing was kept.</source>
        <translation>Weniger als 2 Bilder aufgenommen: Nichts wurde behalten.</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="464"/>
        <source>The movie could not be written.</source>
        <translation>Der Film konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="467"/>
        <source>Writing stopped early.</source>
        <translation>Das Schreiben wurde vorzeitig beendet.</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="344"/>
        <source>Self-timer</source>
        <translation>Selbstauslöser</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="345"/>
        <source>Level</source>
        <translation>Wasserwaage</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="346"/>
        <source>Grid</source>
        <translation>Raster</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="347"/>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="348"/>
        <source>ISO</source>
        <translation>ISO</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="349"/>
        <source>Shutter speed</source>
        <translation>Belichtungszeit</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="350"/>
        <source>Exposure bias</source>
        <translation>Belichtungskorrektur</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="351"/>
        <source>Focus</source>
        <translation>Fokus</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="352"/>
        <source>White balance</source>
        <translation>Weißabgleich</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="353"/>
        <source>Focus peaking</source>
        <translation>Fokus-Peaking</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="354"/>
        <source>Histogram</source>
        <translation>Histogramm</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="355"/>
        <source>Highlight stripes</source>
        <translation>Überbelichtungswarnung</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="356"/>
        <source>Videos</source>
        <translation>Videos</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="357"/>
        <source>Full resolution or cine 4K</source>
        <translation>Volle Auflösung oder Cine 4K</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="358"/>
        <source>Record a time-lapse (Space)</source>
        <translation>Zeitraffer aufnehmen (Leertaste)</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="359"/>
        <source>Time-lapse setup</source>
        <translation>Zeitraffer einrichten</translation>
    </message>
    <message>
        <location filename="../app/camera/ViewController.cpp" line="360"/>
        <source>Lens</source>
        <translation>Objektiv</translation>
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
        <location filename="../app/gallery/CustomPlayerVC.cpp" line="91"/>
        <source>Delete this video?</source>
        <translation>Dieses Video löschen?</translation>
    </message>
    <message>
        <location filename="../app/gallery/CustomPlayerVC.cpp" line="92"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location filename="../app/gallery/CustomPlayerVC.cpp" line="248"/>
        <source>The movie file is incomplete or damaged.</source>
        <translation>Die Filmdatei ist unvollständig oder beschädigt.</translation>
    </message>
    <message>
        <location filename="../app/gallery/CustomPlayerVC.cpp" line="266"/>
        <source>It stays in the library: you can still share it or delete it.</source>
        <translation>Sie bleibt in der Bibliothek: Sie können sie weiterhin teilen oder löschen.</translation>
    </message>
</context>
<context>
    <name>tempello::gallery::GalleryNavigation</name>
    <message>
        <location filename="../app/gallery/GalleryNavigation.cpp" line="58"/>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <location filename="../app/gallery/GalleryNavigation.cpp" line="61"/>
        <source>Cannot Share</source>
        <translation>Teilen nicht möglich</translation>
    </message>
</context>
<context>
    <name>tempello::gallery::GalleryViewController</name>
    <message>
        <location filename="../app/gallery/GalleryViewController.cpp" line="39"/>
        <source>Delete videos</source>
        <translation>Videos löschen</translation>
    </message>
    <message>
        <location filename="../app/gallery/GalleryViewController.cpp" line="40"/>
        <source>Delete this video?</source>
        <translation>Dieses Video löschen?</translation>
    </message>
    <message numerus="yes">
        <location filename="../app/gallery/GalleryViewController.cpp" line="41"/>
        <source>Delete %n videos?</source>
        <translation>
            <numerusform>%n Video löschen?</numerusform>
            <numerusform>%n Videos löschen?</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../app/gallery/GalleryViewController.cpp" line="43"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location filename="../app/gallery/GalleryViewController.cpp" line="52"/>
        <source>No videos yet</source>
        <translation>Noch keine Videos</translation>
    </message>
    <message>
        <location filename="../app/gallery/GalleryViewController.cpp" line="55"/>
        <source>Videos you record appear here.</source>
        <translation>Hier erscheinen die Videos, die du aufnimmst.</translation>
    </message>
    <message>
        <location filename="../app/gallery/GalleryViewController.cpp" line="235"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location filename="../app/gallery/GalleryViewController.cpp" line="235"/>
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
        <location filename="../app/gallery/VideoCollectionCell.h" line="25"/>
        <source>Cannot play</source>
        <translation>Nicht abspielbar</translation>
    </message>
</context>
<context>
    <name>tempello::onboarding::LoginViewController2</name>
    <message>
        <location filename="../app/onboarding/LoginViewController2.cpp" line="36"/>
        <source>Sign in</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <location filename="../app/onboarding/LoginViewController2.cpp" line="49"/>
        <source>Subscribe to our newsletter</source>
        <translation>Unseren Newsletter abonnieren</translation>
    </message>
    <message>
        <location filename="../app/onboarding/LoginViewController2.cpp" line="58"/>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <location filename="../app/onboarding/LoginViewController2.cpp" line="67"/>
        <source>Sign in to join the Tempello newsletter</source>
        <translation>Melden Sie sich für den Tempello-Newsletter an</translation>
    </message>
    <message>
        <location filename="../app/onboarding/LoginViewController2.cpp" line="74"/>
        <source>Get access to exclusive discounts on our products, pro tips and news on future updates.</source>
        <translation>Erhalten Sie exklusive Rabatte auf unsere Produkte, Profi-Tipps und Neuigkeiten zu kommenden Updates.</translation>
    </message>
    <message>
        <location filename="../app/onboarding/LoginViewController2.cpp" line="89"/>
        <source>Your name and e-mail address are used only to send you the newsletter. You can delete your account at any time in the settings.</source>
        <translation>Ihr Name und Ihre E-Mail-Adresse dienen nur dem Versand des Newsletters. Sie können Ihr Konto jederzeit in den Einstellungen löschen.</translation>
    </message>
    <message>
        <location filename="../app/onboarding/LoginViewController2.cpp" line="97"/>
        <source>Privacy Policy</source>
        <translation>Datenschutzerklärung</translation>
    </message>
    <message>
        <location filename="../app/onboarding/LoginViewController2.cpp" line="154"/>
        <source>Continue in your browser…</source>
        <translation>Weiter in Ihrem Browser …</translation>
    </message>
    <message>
        <location filename="../app/onboarding/LoginViewController2.cpp" line="162"/>
        <source>Signed in</source>
        <translation>Angemeldet</translation>
    </message>
    <message>
        <location filename="../app/onboarding/LoginViewController2.cpp" line="162"/>
        <source>Sign-in failed</source>
        <translation>Anmeldung fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>tempello::onboarding::PermissionViewController2</name>
    <message>
        <location filename="../app/onboarding/PermissionViewController2.cpp" line="55"/>
        <location filename="../app/onboarding/PermissionViewController2.cpp" line="70"/>
        <source>Permissions</source>
        <translation>Berechtigungen</translation>
    </message>
    <message>
        <location filename="../app/onboarding/PermissionViewController2.cpp" line="75"/>
        <source>To get started, Tempello needs your permissions:</source>
        <translation>Zum Start braucht Tempello Ihre Erlaubnis:</translation>
    </message>
    <message>
        <location filename="../app/onboarding/PermissionViewController2.cpp" line="82"/>
        <source>Gallery</source>
        <translation>Galerie</translation>
    </message>
    <message>
        <location filename="../app/onboarding/PermissionViewController2.cpp" line="82"/>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message>
        <location filename="../app/onboarding/PermissionViewController2.cpp" line="95"/>
        <source>Tempello needs full access to your videos folder; limited access is not enough. Tap Gallery to allow it.</source>
        <translation>Tempello braucht vollen Zugriff auf Ihren Videos-Ordner; eingeschränkter Zugriff reicht nicht. Tippen Sie auf Galerie, um ihn zu erlauben.</translation>
    </message>
    <message>
        <location filename="../app/onboarding/PermissionViewController2.cpp" line="102"/>
        <source>Continue</source>
        <translation>Weiter</translation>
    </message>
</context>
<context>
    <name>tempello::onboarding::PermissionsDialog</name>
    <message>
        <location filename="../app/onboarding/PermissionsDialog.cpp" line="16"/>
        <source>Permissions</source>
        <translation>Berechtigungen</translation>
    </message>
    <message>
        <location filename="../app/onboarding/PermissionsDialog.cpp" line="22"/>
        <source>Allow</source>
        <translation>Erlauben</translation>
    </message>
    <message>
        <location filename="../app/onboarding/PermissionsDialog.cpp" line="23"/>
        <source>Revoke</source>
        <translation>Entziehen</translation>
    </message>
    <message>
        <location filename="../app/onboarding/PermissionsDialog.cpp" line="24"/>
        <source>Gallery</source>
        <translation>Galerie</translation>
    </message>
    <message>
        <location filename="../app/onboarding/PermissionsDialog.cpp" line="24"/>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message>
        <location filename="../app/onboarding/PermissionsDialog.cpp" line="48"/>
        <source>%1 (the change could not be kept)</source>
        <translation>%1 (die Änderung konnte nicht gespeichert werden)</translation>
    </message>
</context>
<context>
    <name>tempello::permissions</name>
    <message>
        <location filename="../platform/permissions/StatusWords.cpp" line="21"/>
        <source>not determined</source>
        <translation>nicht festgelegt</translation>
    </message>
    <message>
        <location filename="../platform/permissions/StatusWords.cpp" line="23"/>
        <source>restricted</source>
        <translation>gesperrt</translation>
    </message>
    <message>
        <location filename="../platform/permissions/StatusWords.cpp" line="25"/>
        <source>denied</source>
        <translation>abgelehnt</translation>
    </message>
    <message>
        <location filename="../platform/permissions/StatusWords.cpp" line="27"/>
        <source>authorised</source>
        <translation>erlaubt</translation>
    </message>
    <message>
        <location filename="../platform/permissions/StatusWords.cpp" line="29"/>
        <source>limited</source>
        <translation>eingeschränkt</translation>
    </message>
</context>
<context>
    <name>tempello::settings::FooterView</name>
    <message>
        <location filename="../app/settings/SettingsHeaders.cpp" line="72"/>
        <source>App Version - </source>
        <translation>App-Version - </translation>
    </message>
    <message>
        <location filename="../app/settings/SettingsHeaders.cpp" line="73"/>
        <source>App Version %1</source>
        <translation>App-Version %1</translation>
    </message>
</context>
<context>
    <name>tempello::settings::HVSettingsMainViewController</name>
    <message>
        <location filename="../app/settings/HVSettingsMainViewController.cpp" line="31"/>
        <source>SETTINGS</source>
        <translation>EINSTELLUNGEN</translation>
    </message>
    <message>
        <location filename="../app/settings/HVSettingsMainViewController.cpp" line="34"/>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message>
        <location filename="../app/settings/HVSettingsMainViewController.cpp" line="60"/>
        <source>Video Options</source>
        <translation>Videooptionen</translation>
    </message>
    <message>
        <location filename="../app/settings/HVSettingsMainViewController.cpp" line="60"/>
        <source>Backup and Energy Savings</source>
        <translation>Sicherung und Energiesparen</translation>
    </message>
    <message>
        <location filename="../app/settings/HVSettingsMainViewController.cpp" line="73"/>
        <source>Discover our apps</source>
        <translation>Unsere Apps entdecken</translation>
    </message>
    <message>
        <location filename="../app/settings/HVSettingsMainViewController.cpp" line="102"/>
        <source>Info and support</source>
        <translation>Info und Hilfe</translation>
    </message>
    <message>
        <location filename="../app/settings/HVSettingsMainViewController.cpp" line="84"/>
        <source>Show us some love!</source>
        <translation>Zeigen Sie uns etwas Liebe!</translation>
    </message>
    <message>
        <location filename="../app/settings/HVSettingsMainViewController.cpp" line="85"/>
        <source>Join our community</source>
        <translation>Werden Sie Teil unserer Community</translation>
    </message>
    <message>
        <location filename="../app/settings/HVSettingsMainViewController.cpp" line="87"/>
        <source>Subscribe to our newsletter</source>
        <translation>Unseren Newsletter abonnieren</translation>
    </message>
    <message>
        <location filename="../app/settings/HVSettingsMainViewController.cpp" line="91"/>
        <source>Discover more at %1</source>
        <translation>Mehr unter %1</translation>
    </message>
    <message>
        <location filename="../app/settings/HVSettingsMainViewController.cpp" line="93"/>
        <source>FAQ</source>
        <translation>Häufige Fragen</translation>
    </message>
    <message>
        <location filename="../app/settings/HVSettingsMainViewController.cpp" line="94"/>
        <source>App Tutorial</source>
        <translation>Anleitung</translation>
    </message>
    <message>
        <location filename="../app/settings/HVSettingsMainViewController.cpp" line="96"/>
        <source>Get in touch</source>
        <translation>Kontakt</translation>
    </message>
    <message>
        <location filename="../app/settings/HVSettingsMainViewController.cpp" line="98"/>
        <source>Delete your account</source>
        <translation>Ihr Konto löschen</translation>
    </message>
    <message>
        <location filename="../app/settings/HVSettingsMainViewController.cpp" line="100"/>
        <source>Privacy policy</source>
        <translation>Datenschutzerklärung</translation>
    </message>
    <message>
        <location filename="../app/settings/HVSettingsMainViewController.cpp" line="101"/>
        <source>Terms of use</source>
        <translation>Nutzungsbedingungen</translation>
    </message>
    <message>
        <location filename="../app/settings/HVSettingsMainViewController.cpp" line="125"/>
        <source>No account service</source>
        <translation>Kein Kontodienst</translation>
    </message>
    <message>
        <location filename="../app/settings/HVSettingsMainViewController.cpp" line="131"/>
        <source>Delete Account</source>
        <translation>Konto löschen</translation>
    </message>
    <message>
        <location filename="../app/settings/HVSettingsMainViewController.cpp" line="131"/>
        <source>Do you wish to delete your account from our servers?</source>
        <translation>Möchten Sie Ihr Konto von unseren Servern löschen?</translation>
    </message>
</context>
<context>
    <name>tempello::settings::HVVideoOptionsViewController</name>
    <message>
        <location filename="../app/settings/HVVideoOptionsViewController.cpp" line="35"/>
        <source>Video Options</source>
        <translation>Videooptionen</translation>
    </message>
    <message>
        <location filename="../app/settings/HVVideoOptionsViewController.cpp" line="39"/>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <location filename="../app/settings/HVVideoOptionsViewController.cpp" line="43"/>
        <source>Backup</source>
        <translation>Sicherung</translation>
    </message>
    <message>
        <location filename="../app/settings/HVVideoOptionsViewController.cpp" line="44"/>
        <source>When ON, Tempello keeps a copy of every video in %1.</source>
        <translation>Wenn EIN, behält Tempello eine Kopie jedes Videos in %1.</translation>
    </message>
    <message>
        <location filename="../app/settings/HVVideoOptionsViewController.cpp" line="47"/>
        <source>Enable Backup</source>
        <translation>Sicherung einschalten</translation>
    </message>
    <message>
        <location filename="../app/settings/HVVideoOptionsViewController.cpp" line="49"/>
        <source>Battery Saving Mode</source>
        <translation>Akku-Sparmodus</translation>
    </message>
    <message>
        <location filename="../app/settings/HVVideoOptionsViewController.cpp" line="49"/>
        <source>When ON, Tempello will dim the screen for saving energy.</source>
        <translation>Wenn EIN, dunkelt Tempello den Bildschirm ab, um Energie zu sparen.</translation>
    </message>
    <message>
        <location filename="../app/settings/HVVideoOptionsViewController.cpp" line="52"/>
        <source>Save Energy</source>
        <translation>Energie sparen</translation>
    </message>
    <message>
        <location filename="../app/settings/HVVideoOptionsViewController.cpp" line="54"/>
        <source>Motion Effects</source>
        <translation>Bewegungseffekte</translation>
    </message>
    <message>
        <location filename="../app/settings/HVVideoOptionsViewController.cpp" line="55"/>
        <source>Choose Unlimited for slow moving objects like clouuds. Experiment with the other options for fast moving subjects like cars or people.</source>
        <translation>Wählen Sie „Unbegrenzt“ für langsame Motive wie Wolken. Probieren Sie die anderen Einstellungen für schnelle Motive wie Autos oder Menschen.</translation>
    </message>
    <message>
        <location filename="../app/settings/HVVideoOptionsViewController.h" line="32"/>
        <source>Unlimited</source>
        <translation>Unbegrenzt</translation>
    </message>
    <message>
        <location filename="../app/settings/HVVideoOptionsViewController.h" line="33"/>
        <source>Very Fast</source>
        <translation>Sehr schnell</translation>
    </message>
    <message>
        <location filename="../app/settings/HVVideoOptionsViewController.h" line="34"/>
        <source>Fast</source>
        <translation>Schnell</translation>
    </message>
    <message>
        <location filename="../app/settings/HVVideoOptionsViewController.h" line="35"/>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
</context>
<context>
    <name>tempello::settings::MainHeaderView</name>
    <message>
        <location filename="../app/settings/SettingsHeaders.cpp" line="35"/>
        <source>Time-lapse guide</source>
        <translation>Zeitraffer-Ratgeber</translation>
    </message>
    <message>
        <location filename="../app/settings/SettingsHeaders.cpp" line="36"/>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
</context>
<context>
    <name>tempello::settings::SettingsNavigation</name>
    <message>
        <location filename="../app/settings/SettingsNavigation.cpp" line="89"/>
        <source>Account deleted</source>
        <translation>Konto gelöscht</translation>
    </message>
    <message>
        <location filename="../app/settings/SettingsNavigation.cpp" line="89"/>
        <source>Your request was succesful. Please note that it may require some time before your credentials are removed from our servers.</source>
        <translation>Ihre Anfrage war erfolgreich. Bitte beachten Sie, dass es einige Zeit dauern kann, bis Ihre Zugangsdaten von unseren Servern entfernt sind.</translation>
    </message>
    <message>
        <location filename="../app/settings/SettingsNavigation.cpp" line="92"/>
        <source>Account not deleted</source>
        <translation>Konto nicht gelöscht</translation>
    </message>
    <message>
        <location filename="../app/settings/SettingsNavigation.cpp" line="93"/>
        <source>Your request could not be sent to our servers (%1). Please try again later.</source>
        <translation>Ihre Anfrage konnte nicht an unsere Server gesendet werden (%1). Bitte versuchen Sie es später erneut.</translation>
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
