<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Qvx::K7GuiApplication_</name>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Édition</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fenêtre</translation>
    </message>
    <message>
        <source>Viewport</source>
        <translation>Vue</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
</context>
<context>
    <name>Qvx::ApplicationSettings</name>
    <message>
        <source>Settings...</source>
        <translation>Paramètres...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Default (System Language)</source>
        <translation>Par défaut (langue du système)</translation>
    </message>
    <message>
        <source>Custom Translation: %1</source>
        <translation>Traduction personnalisée : %1</translation>
    </message>
</context>
<context>
    <name>GeneralSettings</name>
    <message>
        <source>Interface options</source>
        <translation>Options de l'interface</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>Show keyboard helper</source>
        <translation>Afficher l'aide du clavier</translation>
    </message>
    <message>
        <source>Show world axes</source>
        <translation>Afficher les axes du monde</translation>
    </message>
    <message>
        <source>Background color</source>
        <translation>Couleur d'arrière-plan</translation>
    </message>
    <message>
        <source>Only display the selected material when painting</source>
        <translation>N'afficher que le matériau sélectionné pendant la peinture</translation>
    </message>
    <message>
        <source>Default UV scale for materials</source>
        <translation>Échelle UV par défaut des matériaux</translation>
    </message>
    <message>
        <source>Camera options</source>
        <translation>Options de la caméra</translation>
    </message>
    <message>
        <source>Rotation speed</source>
        <translation>Vitesse de rotation</translation>
    </message>
    <message>
        <source>Zoom speed</source>
        <translation>Vitesse du zoom</translation>
    </message>
    <message>
        <source>Wheel speed</source>
        <translation>Vitesse de la molette</translation>
    </message>
    <message>
        <source>Inverse direction</source>
        <translation>Inverser le sens</translation>
    </message>
    <message>
        <source>Baking options</source>
        <translation>Options de calcul</translation>
    </message>
    <message>
        <source>Save preprocessed scene files</source>
        <translation>Enregistrer les scènes prétraitées</translation>
    </message>
    <message>
        <source>Preview options</source>
        <translation>Options des aperçus</translation>
    </message>
    <message>
        <source>Local cache directory</source>
        <translation>Dossier du cache local</translation>
    </message>
    <message>
        <source>Local cache budget (in MB)</source>
        <translation>Budget du cache local (en Mo)</translation>
    </message>
    <message>
        <source>Material preview shader</source>
        <translation>Shader d'aperçu des matériaux</translation>
    </message>
    <message>
        <source>Temporary files</source>
        <translation>Fichiers temporaires</translation>
    </message>
    <message>
        <source>Cache directory</source>
        <translation>Dossier du cache</translation>
    </message>
    <message>
        <source>Sparse Virtual Texture</source>
        <translation>Texture virtuelle clairsemée</translation>
    </message>
    <message>
        <source>Hardware support acceleration</source>
        <translation>Accélération matérielle</translation>
    </message>
    <message>
        <source>Iray hardware</source>
        <translation>Matériel Iray</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Mises à jour</translation>
    </message>
    <message>
        <source>Check for updates at startup</source>
        <translation>Rechercher les mises à jour au démarrage</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Confidentialité</translation>
    </message>
    <message>
        <source>Automatically send usage statistics</source>
        <translation>Envoyer automatiquement les statistiques d'utilisation</translation>
    </message>
</context>
<context>
    <name>Qvx::GeneralSettings_</name>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Top color</source>
        <translation>Couleur du haut</translation>
    </message>
    <message>
        <source>Bottom color</source>
        <translation>Couleur du bas</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(par défaut)</translation>
    </message>
    <message>
        <source>Select a preview shader</source>
        <translation>Choisir un shader d'aperçu</translation>
    </message>
    <message>
        <source>Temporary directory</source>
        <translation>Dossier temporaire</translation>
    </message>
    <message>
        <source>Previews cache directory</source>
        <translation>Dossier du cache des aperçus</translation>
    </message>
    <message>
        <source>The selected path isn't valid. Please select another one.</source>
        <translation>Le chemin choisi n'est pas valide. Veuillez en choisir un autre.</translation>
    </message>
    <message>
        <source>Initialization failed.</source>
        <translation>L'initialisation a échoué.</translation>
    </message>
</context>
</TS>
