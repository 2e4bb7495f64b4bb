<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>AboutToolWindow</name>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Version 1.00</source>
        <translation>Version 1.00</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>EffectToolWindow</name>
    <message>
        <source>Color Effect</source>
        <translation>Effet de couleur</translation>
    </message>
</context>
<context>
    <name>FilmControls</name>
    <message>
        <source>Open a film</source>
        <translation>Ouvrir un film</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Lecture</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêt</translation>
    </message>
    <message>
        <source>Fast reverse</source>
        <translation>Retour rapide</translation>
    </message>
    <message>
        <source>Fast forward</source>
        <translation>Avance rapide</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>All supported media files (%1)</source>
        <translation>Tous les fichiers multimédias pris en charge (%1)</translation>
    </message>
</context>
<context>
    <name>FilmSource</name>
    <message>
        <source>Sound only</source>
        <translation>Son uniquement</translation>
    </message>
    <message>
        <source>This file cannot be played.</source>
        <translation>Ce fichier ne peut pas être lu.</translation>
    </message>
</context>
<context>
    <name>ImageCanvas</name>
    <message>
        <source>Waiting for the camera…</source>
        <translation>En attente de la caméra…</translation>
    </message>
    <message>
        <source>The camera is disconnected.</source>
        <translation>La caméra est déconnectée.</translation>
    </message>
    <message>
        <source>The camera sends pictures that cannot be shown.</source>
        <translation>La caméra envoie des images qui ne peuvent pas être affichées.</translation>
    </message>
    <message>
        <source>Camera disconnected. The recording was saved.</source>
        <translation>Caméra déconnectée. L&apos;enregistrement a été sauvegardé.</translation>
    </message>
    <message>
        <source>The camera is back: recording goes on in a new movie.</source>
        <translation>La caméra est de retour : l&apos;enregistrement continue dans une nouvelle vidéo.</translation>
    </message>
    <message>
        <source>The camera came back too late to go on recording.</source>
        <translation>La caméra est revenue trop tard pour reprendre l&apos;enregistrement.</translation>
    </message>
</context>
<context>
    <name>LiveSource</name>
    <message>
        <source>The camera cannot stream at the recording resolution.</source>
        <translation>La caméra ne peut pas filmer à la résolution d&apos;enregistrement.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Width</source>
        <translation>Épaisseur</translation>
    </message>
    <message>
        <source>Line Width</source>
        <translation>Épaisseur du trait</translation>
    </message>
    <message>
        <source>Line Color</source>
        <translation>Couleur du trait</translation>
    </message>
    <message>
        <source>Fill Color</source>
        <translation>Remplissage</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>En direct</translation>
    </message>
    <message>
        <source>Film</source>
        <translation>Vidéo</translation>
    </message>
    <message>
        <source>Photograph</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>Drawing Board</source>
        <translation>Tableau blanc</translation>
    </message>
    <message>
        <source>Noting</source>
        <translation>Annotation</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Ligne</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>Freehand</source>
        <translation>Main levée</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Cercle</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>Flèche</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Triangle</translation>
    </message>
    <message>
        <source>Eraser</source>
        <translation>Gomme</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texte</translation>
    </message>
    <message>
        <source>Erase all</source>
        <translation>Tout effacer</translation>
    </message>
    <message>
        <source>Clip image</source>
        <translation>Copier une zone</translation>
    </message>
    <message>
        <source>Hand</source>
        <translation>Main</translation>
    </message>
    <message>
        <source>Fill background</source>
        <translation>Remplir le fond</translation>
    </message>
    <message>
        <source>Assisting</source>
        <translation>Outils</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>Masque</translation>
    </message>
    <message>
        <source>Effect</source>
        <translation>Effet</translation>
    </message>
    <message>
        <source>Adjustment</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Zoom arrière</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Zoom avant</translation>
    </message>
    <message>
        <source>Reset zoom</source>
        <translation>Réinitialiser le zoom</translation>
    </message>
    <message>
        <source>Auto focus</source>
        <translation>Mise au point auto</translation>
    </message>
    <message>
        <source>Brightness down</source>
        <translation>Diminuer la luminosité</translation>
    </message>
    <message>
        <source>Brightness up</source>
        <translation>Augmenter la luminosité</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Pivoter</translation>
    </message>
    <message>
        <source>Freeze</source>
        <translation>Figer l&apos;image</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Enregistrement</translation>
    </message>
    <message>
        <source>Record video</source>
        <translation>Enregistrer une vidéo</translation>
    </message>
    <message>
        <source>Take snapshot</source>
        <translation>Prendre une photo</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>Background Color</source>
        <translation>Couleur de fond</translation>
    </message>
    <message>
        <source>Please select a folder first.</source>
        <translation>Veuillez d&apos;abord choisir un dossier.</translation>
    </message>
    <message>
        <source>No printers found on this system.</source>
        <translation>Aucune imprimante n&apos;a été trouvée sur ce système.</translation>
    </message>
    <message>
        <source>There is no picture to print.</source>
        <translation>Il n&apos;y a aucune image à imprimer.</translation>
    </message>
    <message>
        <source>The picture could not be printed.</source>
        <translation>Impossible d&apos;imprimer l&apos;image.</translation>
    </message>
</context>
<context>
    <name>MaskToolWindow</name>
    <message>
        <source>Effect</source>
        <translation>Effet</translation>
    </message>
</context>
<context>
    <name>OSDProcessor</name>
    <message>
        <source>Best fit</source>
        <translation>Ajusté</translation>
    </message>
</context>
<context>
    <name>PhotographControls</name>
    <message>
        <source>Open a photograph and its folder</source>
        <translation>Ouvrir une photo et son dossier</translation>
    </message>
    <message>
        <source>Previous photograph</source>
        <translation>Photo précédente</translation>
    </message>
    <message>
        <source>Slide show</source>
        <translation>Diaporama</translation>
    </message>
    <message>
        <source>Next photograph</source>
        <translation>Photo suivante</translation>
    </message>
    <message>
        <source>Thumbnails</source>
        <translation>Miniatures</translation>
    </message>
    <message>
        <source>Slide-show interval</source>
        <translation>Intervalle du diaporama</translation>
    </message>
</context>
<context>
    <name>PhotographSource</name>
    <message>
        <source>This picture cannot be shown.</source>
        <translation>Cette image ne peut pas être affichée.</translation>
    </message>
</context>
<context>
    <name>RecordingCommand</name>
    <message>
        <source>Please select a folder first.</source>
        <translation>Veuillez d&apos;abord choisir un dossier.</translation>
    </message>
    <message>
        <source>No camera is connected. Connect the camera and try again.</source>
        <translation>Aucune caméra n&apos;est connectée. Branchez la caméra, puis réessayez.</translation>
    </message>
    <message>
        <source>The recording could not be saved: %1</source>
        <translation>Impossible d&apos;enregistrer la vidéo : %1</translation>
    </message>
    <message>
        <source>The camera sends pictures that cannot be shown.</source>
        <translation>La caméra envoie des images qui ne peuvent pas être affichées.</translation>
    </message>
</context>
<context>
    <name>SettingsToolWindow</name>
    <message>
        <source>Setting</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Single</source>
        <translation>Une seule</translation>
    </message>
    <message>
        <source>Continuous</source>
        <translation>En continu</translation>
    </message>
    <message>
        <source>sec</source>
        <translation>s</translation>
    </message>
    <message>
        <source>min</source>
        <translation>min</translation>
    </message>
    <message>
        <source>hr</source>
        <translation>h</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Diduvade Revuza</source>
        <translation>Diduvade Revuza</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Résolution</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Vidéo</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Intervalle</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>RecordingSave</source>
        <translation>Vidéos</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Parcourir</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>Using a recording resolution of 1920x1080 may cause low framerate when the PC isn&apos;t powerful. Continue?</source>
        <translation>Enregistrer en 1920x1080 peut faire baisser la fréquence d&apos;images si l&apos;ordinateur n&apos;est pas assez puissant. Continuer ?</translation>
    </message>
    <message>
        <source>Power line</source>
        <translation>Secteur</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>Mise au point</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposition</translation>
    </message>
    <message>
        <source>White balance</source>
        <translation>Bal. blancs</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Figée</translation>
    </message>
    <message>
        <source>Fixed</source>
        <translation>Fixe</translation>
    </message>
    <message>
        <source>Presentation screen</source>
        <translation>Écran de présentation</translation>
    </message>
    <message>
        <source>This screen</source>
        <translation>Cet écran</translation>
    </message>
    <message>
        <source>The other screen</source>
        <translation>L&apos;autre écran</translation>
    </message>
</context>
<context>
    <name>ShortcutOverlay</name>
    <message>
        <source>Full screen on or off</source>
        <translation>Plein écran activé ou désactivé</translation>
    </message>
    <message>
        <source>Leave full screen, then stop the slide show</source>
        <translation>Quitter le plein écran, puis arrêter le diaporama</translation>
    </message>
    <message>
        <source>Zoom in, zoom out (hold to keep zooming)</source>
        <translation>Zoom avant, zoom arrière (maintenir pour continuer)</translation>
    </message>
    <message>
        <source>Reset zoom</source>
        <translation>Réinitialiser le zoom</translation>
    </message>
    <message>
        <source>Arrow keys</source>
        <translation>Flèches</translation>
    </message>
    <message>
        <source>Move the zoomed picture; previous, next photograph</source>
        <translation>Déplacer l&apos;image agrandie ; photo précédente, suivante</translation>
    </message>
    <message>
        <source>Previous, next photograph; film backward, forward</source>
        <translation>Photo précédente, suivante ; vidéo arrière, avant</translation>
    </message>
    <message>
        <source>First, last photograph</source>
        <translation>Première, dernière photo</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Espace</translation>
    </message>
    <message>
        <source>Play or pause</source>
        <translation>Lecture ou pause</translation>
    </message>
    <message>
        <source>Start the slide show</source>
        <translation>Lancer le diaporama</translation>
    </message>
    <message>
        <source>Rotate clockwise, counter-clockwise</source>
        <translation>Pivoter dans le sens horaire, antihoraire</translation>
    </message>
    <message>
        <source>Mirror left to right, flip upside down</source>
        <translation>Miroir gauche-droite, retourner haut-bas</translation>
    </message>
    <message>
        <source>Freeze</source>
        <translation>Figer l&apos;image</translation>
    </message>
    <message>
        <source>Auto focus</source>
        <translation>Mise au point auto</translation>
    </message>
    <message>
        <source>Brightness down, up</source>
        <translation>Diminuer, augmenter la luminosité</translation>
    </message>
    <message>
        <source>Black screen on or off</source>
        <translation>Écran noir activé ou désactivé</translation>
    </message>
    <message>
        <source>Take snapshot</source>
        <translation>Prendre une photo</translation>
    </message>
    <message>
        <source>Record video</source>
        <translation>Enregistrer une vidéo</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>Undo, redo</source>
        <translation>Annuler, rétablir</translation>
    </message>
    <message>
        <source>Erase all</source>
        <translation>Tout effacer</translation>
    </message>
    <message>
        <source>Live, Film, Photograph, Drawing Board</source>
        <translation>En direct, Vidéo, Photo, Tableau blanc</translation>
    </message>
    <message>
        <source>This list; any key closes it</source>
        <translation>Cette liste ; une touche la ferme</translation>
    </message>
</context>
<context>
    <name>TextToolWindow</name>
    <message>
        <source>Text</source>
        <translation>Texte</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Couleur</translation>
    </message>
</context>
<context>
    <name>WindowDialogs</name>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
</context>
</TS>
