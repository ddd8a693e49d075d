/*
 * Holds the current language and a shared table of German texts with their English and French
 * versions, and derives user interface texts from the two. The language is a single atomic byte,
 * while the table sits behind a mutex and exists only between its creation and its release.
 * Lookups go from a German key through the table to the column of the current language, so the
 * table has to be built before Translate or MainWindowLocalization can give real texts. A second,
 * constant list for the main window bypasses the table and needs neither building nor locking.
 */
#include "core/text/Translator.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/stream/IniFile.h"

namespace nemrix {

namespace {

// Starts as German. It is atomic because it is read and written without the table mutex. The byte
// holds 0 to 255, so values beyond the three languages can be stored, and each reader has to
// handle them itself.
std::atomic<uint8_t> g_languageIndex{0};

// Guards each access to the table pointer and to the entries behind it. The mutex is a
// function-local static, so it is constructed on first use and is ready even for a caller that
// runs during static initialisation. It is not recursive: a function that holds it must not call
// Translate, AddTranslation or another function here that locks it, or the thread would block on
// itself.
std::mutex& TableMutex() {
    static std::mutex m;
    return m;
}

// Hands out the owning pointer itself, so callers can replace or reset it as well as read through
// it. Call it only with TableMutex held, and do not keep the reference or a pointer to an entry
// after unlocking, because another thread may then free or reallocate the vector. The pointer is
// null until the first build or addition and again after the table is freed.
std::unique_ptr<std::vector<TTranslation>>& Table() {
    static std::unique_ptr<std::vector<TTranslation>> table;
    return table;
}

// One row of the constant source data. The pointers refer to string literals and own nothing;
// BuildTranslationTable copies them into strings. In the literals a \x escape swallows every hex
// digit that follows, so a text is split where the next letter is one of a to f: "Dur\xE9" "e"
// needs the split, "Kan\xE4le" does not. Keep to this when adding rows, or the byte value changes
// or the code fails to compile.
struct Entry {
    const char* german;
    const char* english;
    const char* french;
};

// The table in its fixed order; for a German text that occurs twice only the first entry counts.
const Entry kEntries[] = {
    {"Abfolgen", "Sequences", "S\xE9quences"},
    {"Bearbeiten", "Edit", "\xC9" "diter"},
    {"Eing\xE4nge", "Inputs", "Entr\xE9" "es"},
    {"Ausg\xE4nge", "Outputs", "Sorties"},
    {"Relais", "Relay", "Relais"},
    {"Adressbereich", "Address range", "Plage d'adresses"},
    {"Kan\xE4le", "Channels", "Canaux"},
    {"Verz\xF6gerung", "Delay", "D\xE9lais"},
    {"Intervall", "Interval", "Intervalle"},
    {"Frequenz", "Frequency", "Fr\xE9quence"},
    {"Dauer", "Duration", "Dur\xE9" "e"},
    {"Einschaltverz\xF6gerung", "Switch-on delay", "Retard \xE0 l'enclenchement"},
    {"Ausschaltverz\xF6gerung", "Switch-off delay", "Retard au d\xE9" "clenchement"},
    {"Aufl\xF6sung", "Resolution", "R\xE9solution"},
    {"Bereich", "Range", "Gamme"},
    {"Schwelle", "Threshold", "Seuil"},
    {"Wert", "Value", "Valeur"},
    {"Abtastrate", "Sample rate", "Taux d\xB4" "echantillonage"},
    {"Anzahl der Messwerte zur Bildung des Mittelwertes", "Number of samples for mean value", "Nombre d\xB4\xE9" "chantillons pour valeur moyenne"},
    {"Formel", "Formula", "Formule"},
    {"Zeitbasis", "Time base", "Base de temps"},
    {"Bezeichnung", "Label", "D\xE9signation"},
    {"Systemtakte", "System clocks", "Cycles syst\xE8me"},
    {"Ausgang", "Output", "Sortie"},
    {"Eingang", "Input", "Entr\xE9" "e"},
    {"Analog", "Analogue", "Analogique"},
    {"Digital", "Digital", "Digitale"},
    {"Datei", "File", "Fichier"},
    {"Parameter", "Parameter", "Param\xE8tre"},
    {"Fenster", "Window", "Fen\xEAtre"},
    {"Aktion", "Action", "Action"},
    {"Normal", "Normal", "Normal"},
    {"Maximiert", "Maximized", "Maximis\xE9" "e"},
    {"Minimiert", "Minimized", "Minimis\xE9" "e"},
    {"Datei \xFC" "berschreiben", "Overwrite file", "R\xE9-\xE9" "criture fichier"},
    {"Zeit aufzeichnen", "Record time", "Enregistre heure"},
    {"Zeit", "Time", "Temps"},
    {"Datum aufzeichnen", "Record date", "Enregistre date"},
    {"Dateipr\xE4" "fix", "File prefix", "Fichier pr\xE9" "fixe"},
    {"Datei \xFC" "berschreiben", "Overwrite file", "Fichier recouvrir"},
    {"Funktion", "Function", "Fonction"},
    {"Wiedergabeschleife", "Loop playback", "Lecture en boucle"},
    {"Aufzeichnung in Datei", "Record to file", "Enregistrement dans fichier"},
    {"Frontplatte", "Front panel", "Face avant"},
    {"Titel", "Title", "Titre"},
    {"Schriftart", "Font", "Police"},
    {"Stil", "Style", "Style"},
    {"Text", "Text", "Texte"},
    {"Farbe", "Colour", "Couleur"},
    {"Fett", "Bold", "Gras"},
    {"Kursiv", "Italic", "Italique"},
    {"Durchgestrichen", "Strikeout", "Barr\xE9"},
    {"Unterstrichen", "Underline", "Soulign\xE9"},
    {"Links", "Left", "Gauche"},
    {"Mitte", "Centre", "Centre"},
    {"Rechts", "Right", "Droite"},
    {"Oben", "Top", "Haut"},
    {"Unten", "Bottom", "Bas"},
    {"Ausrichtung", "Alignment", "Alignement"},
    {"Zur Laufzeit einstellbar", "Configurable at run-time", "Configurable en mode-RUN"},
    {"Hinweistext", "Hint", "Commentaire"},
    {"Stellen", "Digits", "Chiffres"},
    {"Vorgabe", "Default", "D\xE9" "faut"},
    {"Hintergrund", "Background", "Arri\xE8re-plan"},
    {"Server", "Server", "Serveur"},
    {"Thema", "Topic", "Sujet"},
    {"Objekt", "Object", "Objet"},
    {"Kreis", "Circle", "Cercle"},
    {"Ellipse", "Ellipse", "Ellipse"},
    {"Dreieck", "Triangle", "Triangle"},
    {"Rechteck", "Rectangle", "Rectangle"},
    {"Rechteck, abgerundet", "Rectangle, rounded", "Rectangle, arrondi"},
    {"Quadrat", "Square", "Carr\xE9"},
    {"Quadrat, abgerundet", "Square, rounded", "Carr\xE9, arrondi"},
    {"Halbkreis", "Semicircle", "Demi-cercle"},
    {"Trapez", "Trapezoid", "Trap\xE8ze"},
    {"Raute", "Rhombus", "Losange"},
    {"Stiftbreite", "Pen width", "Largeur du crayon"},
    {"Stiftfarbe", "Pen colour", "Couleur du crayon"},
    {"F\xFCllfarbe", "Fill colour", "Couleur de remplissage"},
    {"Fl\xE4" "che", "Area", "Surface"},
    {"Mittelstellung einrastend", "Centre position latching", "Position centrale crant\xE9" "e"},
    {"Automatische R\xFC" "ckstellung", "Automatic return", "Retour automatique"},
    {"Rund", "Round", "Rond"},
    {"Eckig", "Angular", "Anguleux"},
    {"Dreieck oben", "Triangle up", "Triangle haut"},
    {"Dreieck unten", "Triangle down", "Triangle bas"},
    {"Dreieck links", "Triangle left", "Triangle gauche"},
    {"Dreieck rechts", "Triangle right", "Triangle droite"},
    {"Leuchttext", "Luminous text", "Texte lumineux"},
    {"Optionen", "Options", "Options"},
    {"Blau", "Blue", "Bleu"},
    {"Gr\xFCn", "Green", "Vert"},
    {"Gelb", "Yellow", "Jaune"},
    {"Rot", "Red", "Rouge"},
    {"Silber", "Silver", "Argent"},
    {"Grau", "Grey", "Gris"},
    {"Anzahl", "Count", "Nombre"},
    {"Abstand", "Spacing", "Espacement"},
    {"Auf", "Up", "Haut"},
    {"Ab", "Down", "Bas"},
    {"Form", "Shape", "Forme"},
    {"Orientierung", "Orientation", "Orientation"},
    {"Modus", "Mode", "Mode"},
    {"Balken", "Bar", "Barre"},
    {"Punkt", "Dot", "Point"},
    {"Anstiegszeit", "Rise time", "Temps de mont\xE9" "e"},
    {"Abfallzeit", "Fall time", "Temps de descente"},
    {"Grenze", "Limit", "Limite"},
    {"Waagerecht", "Horizontal", "Horizontal"},
    {"Senkrecht", "Vertical", "Vertical"},
    {"Horizontal", "Horizontal", "Horizontal"},
    {"Vertikal", "Vertical", "Vertical"},
    {"Rad", "Wheel", "Roue"},
    {"R\xE4ndelung", "Knurling", "Moletage"},
    {"Teilungen", "Divisions", "Divisions"},
    {"Start", "Start", "D\xE9" "but"},
    {"Skale", "Scale", "\xC9" "chelle"},
    {"Charakteristik", "Characteristic", "Caract\xE9ristique"},
    {"Linear", "Linear", "Lin\xE9" "aire"},
    {"Logarithmisch", "Logarithmic", "Logarithmique"},
    {"Kein", "None", "Aucun"},
    {"Keine", "None", "Aucune"},
    {"Knopf", "Knob", "Bouton"},
    {"Zeiger", "Pointer", "Aiguille"},
    {"Metallisch", "Metallic", "M\xE9tallique"},
    {"Plastik", "Plastic", "Plastique"},
    {"Ganze Werte", "Integer values", "Valeurs enti\xE8res"},
    {"Einheit", "Unit", "Unit\xE9"},
    {"Kartesisch", "Cartesian", "Cart\xE9sien"},
    {"Polar", "Polar", "Polaire"},
    {"Raster", "Grid", "Grille"},
    {"Raster im Vordergrund", "Grid in front", "Grille au premier plan"},
    {"Mittellinie", "Centre line", "Ligne m\xE9" "diane"},
    {"Nulllinien", "Zero lines", "Lignes z\xE9ro"},
    {"Export", "Export", "Exporter"},
    {"Import", "Import", "Importer"},
    {"Format", "Format", "Format"},
    {"Druckgr\xF6sse", "Print size", "Taille d'impression"},
    {"Zeitbasis", "Time base", "Base de temps"},
    {"Kanal", "Channel", "Canal"},
    {"Dauer", "Duration", "Dur\xE9" "e"},
    {"\xDC" "berschrift", "Heading", "En-t\xEAte"},
    {"Spalte", "Column", "Colonne"},
    {"H\xF6he", "Height", "Hauteur"},
    {"Breite", "Width", "Largeur"},
    {"Fest", "Fixed", "Fixe"},
    {"Fliesskomma", "Float", "Flottante"},
    {"Hexadezimal", "Hexadecimal", "Hexad\xE9" "cimaux"},
    {"Bin\xE4r", "Binary", "Binairement"},
    {"Exponentiell", "Exponential", "Exponentiel"},
    {"Erzeugen", "Create", "Cr\xE9" "er"},
    {"Vorlagen", "Templates", "Mod\xE8les"},
    {"Name", "Name", "Nom"},
    {"Dicke", "Thickness", "\xC9paisseur"},
    {"Anzeige", "Display", "Affichage"},
    {"Inaktive Segmente", "Inactive segments", "Segments inactifs"},
    {"Drehung", "Rotation", "Rotation"},
    {"Rand", "Border", "Bord"},
    {"Erh\xF6hung", "Raised", "Relief"},
    {"Vertiefung", "Lowered", "Creux"},
    {"Spannung", "Voltage", "Tension"},
    {"Messwerk", "Meter movement", "Galvanom\xE8tre"},
    {"Charakteristik", "Characteristic", "Caract\xE9ristique"},
    {"Spiegel", "Mirror", "Miroir"},
    {"Tr\xE4gheit", "Inertia", "Inertie"},
    {"Typ", "Type", "Type"},
    {"Alarm", "Alarm", "Alarme"},
    {"T\xE4glich", "Daily", "Quotidien"},
    {"Montag", "Monday", "Lundi"},
    {"Dienstag", "Tuesday", "Mardi"},
    {"Mittwoch", "Wednesday", "Mercredi"},
    {"Donnerstag", "Thursday", "Jeudi"},
    {"Freitag", "Friday", "Vendredi"},
    {"Samstag", "Saturday", "Samedi"},
    {"Sonntag", "Sunday", "Dimanche"},
    {"Wochentag", "Weekday", "Jour de la semaine"},
    {"Filter", "Filter", "Filtre"},
    {"Sensorausg\xE4nge", "Sensor outputs", "Sorties capteur"},
    {"Polarit\xE4t", "Polarity", "Polarit\xE9"},
    {"Oszillator", "Oscillator", "Oscillateur"},
    {"Basisadresse", "Base address", "Adresse de base"},
    {"Unipolar", "Unipolar", "Unipolaire"},
    {"Bipolar", "Bipolar", "Bipolaire"},
    {"Karte", "Card", "Carte"},
    {"Karten", "Cards", "Cartes"},
    {"Richtung", "Direction", "Direction"},
    {"A/D", "A/D", "A/N"},
    {"Adresse", "Address", "Adresse"},
    {"Sensor", "Sensor", "Capteur"},
    {"Z\xE4hler", "Counter", "Compteur"},
    {"Ger\xE4t", "Device", "Appareil"},
    {"Kanal deaktivieren", "Disable channel", "D\xE9sactiver le canal"},
    {"\xDC" "bertragung", "Transmission", "Transmission"},
    {"Signal", "Signal", "Signal"},
    {"Seriennummer", "Serial number", "No. de s\xE9rie"},
    {"Treiber", "Driver", "Pilote"},
    {"Unformatiert", "Unformated", "Unformated"},
    {"Temperatur", "Temperature", "Temp\xE9rature"},
    {"Eigenschaften", "Properties", "Propri\xE9t\xE9s"},
    {"S\xE4mtliche Eigenschaften f\xFCr gew\xE4hlte Objekte \xFC" "bernehmen?", "Assign all properties to selected objects?", "Assignez toutes les propri\xE9t\xE9s aux objets choisis?"},
    {"Linie", "Line", "Ligne"},
    {"Rahmen", "Frame", "Cadre"},
    {"Panel", "Panel", "Panneau"},
    {"Gr\xF6sse", "Size", "Taille"},
    {"Trennzeichen", "Separator", "S\xE9parateur"},
    {"Verst\xE4rkung", "Gain", "Gain"},
    {"Aktivieren", "Enable", "Activer"},
    {"Drucken", "Print", "Imprimer"},
    {"Kopieren", "Copy", "Copier"},
    {"Kleine Titelzeile", "Small title bar", "Petite barre de titre"},
    {"Letzte Einstellung merken", "Remember last setting", "M\xE9moriser le dernier r\xE9glage"},
    {"Hinweistexte anzeigen", "Show hints", "Afficher les commentaires"},
    {"Laufzeit-Optionen", "Run-time options", "Options mode-RUN"},
    {"Einstellungen laden", "Load settings", "Charger les r\xE9glages"},
    {"Einstellungen speichern", "Save settings", "Sauvegarder les r\xE9glages"},
    {"Konfiguration", "Configuration", "Configuration"},
    {"Hinweistexte ein-/ausschaltbar", "Hints o&n/off", "Commentaires on/off"},
    {"Zwischenablage", "Clipboard", "Presse-papiers"},
    {"Gr\xF6sse einstellbar", "Resizable", "Taille r\xE9glable"},
    {"Vollbild", "Full screen", "Plein \xE9" "cran"},
    {"Hilfe", "Help", "Aide"},
    {"Werkzeugleiste", "Toolbar", "Barre d'outils"},
    {"Werkzeug", "Tool", "Outil"},
    {"Anwendung", "Application", "Application"},
    {"Hardware", "Hardware", "Mat\xE9riel"},
    {"Offen", "Open", "Ouvert"},
    {"Geschlossen", "Closed", "Ferm\xE9"},
    {"Wiedergabe", "Playback", "Lecture"},
    {"Hotkey", "Hotkey", "Raccourci"},
    {"Hotkeys", "Hotkeys", "Raccourcis"},
    {"Hinzuf\xFCgen", "Add", "Ajouter"},
    {"L\xF6schen", "Delete", "Effacer"},
    {"String", "String", "Cha\xEEne"},
    {"Empf\xE4nger", "Receiver", "R\xE9" "cepteur"},
    {"Zeitfenster", "Time window", "Fen\xEAtre de temps"},
    {"Wetter", "Weather", "M\xE9t\xE9o"},
    {"Sprung", "Jump", "Report"},
    {"Ziel", "Destination", "Destination"},
    {"Kn\xF6pfe", "Buttons", "Boutons"},
    {"Knopf", "Button", "Bouton"},
    {"Achsen", "Axes", "Axes"},
    {"Torzeit", "Gate time", "Temps de porte"},
    {"Ver\xF6" "ffentlichen", "Publish", "Publier"},
    {"Sortierung", "Sorting", "Tri"},
    {"Kopf", "Header", "En-t\xEAte"},
    {"Fuss", "Footer", "Pied de page"},
    {"Niemals", "Never", "Jamais"},
    {"Nur zur Laufzeit", "Only at run-time", "Seulement en mode-RUN"},
    {"Jederzeit", "Always", "Toujours"},
    {"Absenden", "Send", "Envoyer"},
    {"Abmessungen", "Dimensions", "Dimensions"},
    {"Versatz", "Offset", "D\xE9" "calage"},
    {"Bord", "Board", "Carte"},
    {"Beschreibung", "Description", "Description"},
    {"Kurzbezeichnung", "Short name", "Nom court"},
    {"Erscheint in St\xFC" "ckliste", "Appears in parts list", "Appara\xEEt dans la nomenclature"},
    {"Bauteil", "Component", "Composant"},
    {"Durchmesser", "Diameter", "Diam\xE8tre"},
    {"L\xF6tauge", "Pad", "Pastille"},
    {"Bohrung", "Drill hole", "Per\xE7" "age"},
    {"Stift", "Pin", "Broche"},
    {"F\xFCllung", "Fill", "Remplissage"},
    {"Winkel", "Angle", "Angle"},
    {"Im Uhrzeigersinn", "Clockwise", "Sens horaire"},
    {"Gegen den Uhrzeigersinn", "Counter-clockwise", "Sens anti-horaire"},
    {"Drehen", "Rotate", "Tourner"},
    {"Kennung", "Identifier", "Identifiant"},
    {"Erscheint in St\xFC" "ckliste", "Appears in parts list", "Appara\xEEt dans la nomenclature"},
    {"Gruppe", "Group", "Groupe"},
    {"Platine", "Circuit board", "Platine"},
    {"Potenzial", "Potential", "Potentiel"},
    {"Ursprung", "Origin", "Origine"},
    {"Kupfer", "Copper", "Cuivre"},
    {"Ansicht", "View", "Vue"},
    {"Einf\xFCgen", "Insert", "Ins\xE9rer"},
    {"Sonderzeichen", "Special characters", "Caract\xE8res sp\xE9" "ciaux"},
    {"Kacheln", "Tiles", "Mosa\xEFque"},
    {"Position", "Position", "Position"},
    {"Pfad", "Path", "Chemin"},
    {"Sichtbarkeit", "Visibility", "Visibilit\xE9"},
    {"Auf allen Frontplatten", "On all front panels", "Sur toutes les faces avant"},
    {"Zur Laufzeit unsichtbar", "Invisible at run-time", "Invisible en mode-RUN"},
    {"Im Kompilat unsichtbar", "Invisble in compilation", "Invisible en compilation"},
    {"Projekte", "Projects", "Projets"},
    {"Ordner", "Folder", "Dossier"},
    {"Beispiele", "Examples", "Exemples"},
    {"\xD6" "ffnen", "Open", "Ouvrir"},
    {"Freigabe", "Access", "Acc\xE8s"},
    {"Einstellbar f\xFCr", "Adjustable for", "R\xE9glable pour"},
    {"Sichtbar f\xFCr", "Visible for", "Visible pour"},
    {"Bedienbar f\xFCr", "Operable for", "Utilisable pour"},
    {"Anmeldung", "Login", "Connexion"},
    {"Passwort", "Password", "Mot de passe"},
    {"Passworte", "Passwords", "Mots de passe"},
    {"Ebene", "Level", "Niveau"},
};

// Rows for the main window, each addressed by object, kind and item together: SaveDialog1 has one
// row for its filter and one for its title, and cbSpeed has one row for item 0 and one for item 1.
// The order here is the order in which MainWindowLocalization emits them. An ampersand marks the
// access key of a menu caption, so a literal ampersand would need doubling. In the filter rows the
// bars separate description and pattern, and only the descriptions may be translated.
const TMainWindowText kMainWindowTexts[] = {
    {"Datei1", UiTextKind::Caption, 0, "&Datei", "&File", "&Fichier"},
    {"DateiNeuBtn", UiTextKind::Caption, 0, "&Neu", "&New", "&Nouveau"},
    {"ffnen2", UiTextKind::Caption, 0, "\xD6&ffnen...", "&Open...", "&Ouvrir..."},
    {"Speichern1", UiTextKind::Caption, 0, "&Speichern", "&Save", "&Sauvegarder"},
    {"Speichernals1", UiTextKind::Caption, 0, "Speichern &unter..", "Save &as...", "Sauvegarder &comme..."},
    {"Beispiele1", UiTextKind::Caption, 0, "&Beispiele...", "&Examples...", "&Exemples..."},
    {"Makroimportieren1", UiTextKind::Caption, 0, "&Makro importieren...", "Import &macro...", "Importer &macro..."},
    {"MakroSpeichern1", UiTextKind::Caption, 0, "Als Makro s&peichern...", "Save as macro...", "Sauvegarder comme macro..."},
    {"Drucken1", UiTextKind::Caption, 0, "&Drucken...", "&Print...", "&Imprimer..."},
    {"Beenden1", UiTextKind::Caption, 0, "&Beenden", "E&xit", "&Quitter"},
    {"Compilieren", UiTextKind::Caption, 0, "&Compilieren...", "&Compile...", "&Compiler..."},
    {"Bearbeiten1", UiTextKind::Caption, 0, "&Bearbeiten", "&Edit", "&Editer"},
    {"Ausschneiden1", UiTextKind::Caption, 0, "A&usschneiden", "Cu&t", "&Couper"},
    {"Kopieren1", UiTextKind::Caption, 0, "Kopieren", "&Copy", "Co&pier"},
    {"Einfgen1", UiTextKind::Caption, 0, "&Einf\xFCgen", "&Paste", "C&oller"},
    {"Duplizieren1", UiTextKind::Caption, 0, "&Duplizieren", "&Duplicate", "&Dupliquer"},
    {"Allesauswhlen1", UiTextKind::Caption, 0, "&Alles ausw\xE4hlen", "Select &all", "&Tout s\xE9lectionner"},
    {"Lschen1", UiTextKind::Caption, 0, "&L\xF6schen", "De&lete", "&Effacer"},
    {"Nachvornesetzen1", UiTextKind::Caption, 0, "Nach &vorne setzen", "Bring to &front", "&Premier plan"},
    {"Nachhintensetzen1", UiTextKind::Caption, 0, "Nach &hinten setzen", "Send to &back", "&Arri\xE8re-plan"},
    {"Aufrumen1", UiTextKind::Caption, 0, "Aufr\xE4umen", "Clean &up", "&Nettoyer"},
    {"Frontplatte1", UiTextKind::Caption, 0, "&Frontplatte", "F&ront panel", "&Face avant"},
    {"Eigenschaften1", UiTextKind::Caption, 0, "&Eigenschaften...", "&Properties...", "&Propri\xE9t\xE9s..."},
    {"FPAnzeigen", UiTextKind::Caption, 0, "&Anzeigen", "&Show", "&Afficher"},
    {"NeueFrontplatteerzeugen1", UiTextKind::Caption, 0, "&Hinzuf\xFCgen", "&Add", "A&jouter"},
    {"Lschen3", UiTextKind::Caption, 0, "&L\xF6schen", "&Delete", "&Effacer"},
    {"Drucken2", UiTextKind::Caption, 0, "&Drucken...", "&Print...", "&Imprimer..."},
    {"Zwischenablage1", UiTextKind::Caption, 0, "&Kopieren", "&Copy", "&Copier"},
    {"Option", UiTextKind::Caption, 0, "&Optionen", "&Options", "&Options"},
    {"Raster", UiTextKind::Caption, 0, "&Raster", "&Grid", "&Grille"},
    {"Stueckliste", UiTextKind::Caption, 0, "&St\xFC" "ckliste erstellen...", "&Parts list...", "&Nomenclature..."},
    {"Hinweistexte", UiTextKind::Caption, 0, "&Hinweistexte", "&Hints", "&Commentaires"},
    {"Konfiguration1", UiTextKind::Caption, 0, "&Konfiguration", "&Configuration", "&Configuration"},
    {"Fenster1", UiTextKind::Caption, 0, "&Fenster", "&Window", "F&en\xEAtre"},
    {"naechstes1", UiTextKind::Caption, 0, "&N\xE4" "chstes", "&Next", "&Suivant"},
    {"Makrofensterschliessen1", UiTextKind::Caption, 0, "Makro&fenster schliessen", "&Close macro window", "&Fermer fen\xEAtre macro"},
    {"Index", UiTextKind::Caption, 0, "&Hilfethemen...", "&Help topics...", "&Rubriques d'aide..."},
    {"UntersttzeHardware1", UiTextKind::Caption, 0, "Unterst\xFCtze Har&dware...", "Supported har&dware...", "&Mat\xE9riel support\xE9..."},
    {"Frontplattenelemente2", UiTextKind::Caption, 0, "Frontplattenelemente", "Front panel elements", "\xC9l\xE9ments de face avant"},
    {"Frontplattenelemente1", UiTextKind::Caption, 0, "Logikbauteile", "Logic components", "Composants logiques"},
    {"Analoges1", UiTextKind::Caption, 0, "Analoges", "Analogue", "Analogique"},
    {"Diverses1", UiTextKind::Caption, 0, "Diverses", "Miscellaneous", "Divers"},
    {"Hardware1", UiTextKind::Caption, 0, "Hardware", "Hardware", "Mat\xE9riel"},
    {"Makros1", UiTextKind::Caption, 0, "Makros", "Macros", "Macros"},
    {"Del1", UiTextKind::Hint, 0, "Makro l\xF6schen: ", "Delete macro: ", "Effacer macro: "},
    {"SearchAdd", UiTextKind::Caption, 0, "Zum Projekt hinzuf\xFCgen", "Add to project", "Ajouter au projet"},
    {"Ausschneiden2", UiTextKind::Caption, 0, "Ausschneiden", "Cut", "Couper"},
    {"Kopieren", UiTextKind::Caption, 0, "Kopieren", "Copy", "Copier"},
    {"Einfgen", UiTextKind::Caption, 0, "Einf\xFCgen", "Paste", "Coller"},
    {"Duplizieren", UiTextKind::Caption, 0, "Duplizieren", "Duplicate", "Dupliquer"},
    {"Lschen2", UiTextKind::Caption, 0, "L\xF6schen", "Delete", "Effacer"},
    {"NachVorn", UiTextKind::Caption, 0, "Nach vorne setzen", "Bring to front", "Premier plan"},
    {"NachHinten", UiTextKind::Caption, 0, "Nach hinten setzen", "Send to back", "Arri\xE8re-plan"},
    {"Tauschen", UiTextKind::Caption, 0, "Drehen", "Flip", "Rotation"},
    {"Eigenschaften", UiTextKind::Caption, 0, "Eigenschaften", "Properties", "Propri\xE9t\xE9s"},
    {"Bearbeiten2", UiTextKind::Caption, 0, "Makro bearbeiten", "Edit macro", "Editer macro"},
    {"Hilfe2", UiTextKind::Caption, 0, "Hilfe", "Help", "Aide"},
    {"HerstellerDatenblattVertrieb1", UiTextKind::Caption, 0, "Weitere Informationen...", "More information...", "Plus d'informations..."},
    {"ToolButton1", UiTextKind::Hint, 0, "Neu", "New", "Nouveau"},
    {"ToolButton2", UiTextKind::Hint, 0, "\xD6" "ffnen", "Open", "Ouvrir"},
    {"ToolButton3", UiTextKind::Hint, 0, "Speichern", "Save", "Sauvegarder"},
    {"ToolButton4", UiTextKind::Hint, 0, "Drucken", "Print", "Imprimer"},
    {"ToolButton6", UiTextKind::Hint, 0, "Ausschneiden", "Cut", "Couper"},
    {"ToolButton7", UiTextKind::Hint, 0, "Kopieren", "Copy", "Copier"},
    {"ToolButton8", UiTextKind::Hint, 0, "Einf\xFCgen", "Paste", "Coller"},
    {"ToolButton12", UiTextKind::Hint, 0, "Duplizieren", "Duplicate", "Dupliquer"},
    {"ToolButton9", UiTextKind::Hint, 0, "L\xF6schen", "Delete", "Effacer"},
    {"ToolButton15", UiTextKind::Hint, 0, "Neuer Text", "New text", "Nouveau texte"},
    {"SB_Raster", UiTextKind::Hint, 0, "Raster", "Grid", "Grille"},
    {"ToolButton17", UiTextKind::Hint, 0, "St\xFC" "ckliste erstellen", "Parts list", "Nomenclature"},
    {"tb_ZoomAll", UiTextKind::Hint, 0, "Ganze Platine zeigen", "Show whole board", "Montrer toute la platine"},
    {"tb_ZoomObjects", UiTextKind::Hint, 0, "Alle Objekte zeigen", "Show all objects", "Montrer tous les objets"},
    {"tb_ZoomMarked", UiTextKind::Hint, 0, "Markierte Objekte zeigen", "Show selected objects", "Montrer les objets s\xE9lectionn\xE9s"},
    {"tb_Compile", UiTextKind::Hint, 0, "Compilieren", "Compile", "Compiler"},
    {"StandardBtn", UiTextKind::Hint, 0, "Standard", "Standard", "Standard"},
    {"LineBtn", UiTextKind::Hint, 0, "Verbindungen", "Wires", "Connexions"},
    {"ZoomBtn", UiTextKind::Hint, 0, "Zoom", "Zoom", "Zoom"},
    {"SB_Start", UiTextKind::Hint, 0, "Start (F9)", "Start (F9)", "D\xE9" "but (F9)"},
    {"SB_Stop", UiTextKind::Hint, 0, "Stop (ESC)", "Stop (ESC)", "Fin (ESC)"},
    {"SB_HILO", UiTextKind::Hint, 0, "Leitungszustand anzeigen", "Show wire status", "Montrer \xE9tat du fil"},
    {"SB_Status", UiTextKind::Hint, 0, "Bauteilzustand anzeigen", "Show component status", "Montrer \xE9tat des composants"},
    {"SB_Front", UiTextKind::Hint, 0, "Frontplatte anzeigen (F12)", "Show front panel (F12)", "Montrer face avant (F12)"},
    {"HintBtn", UiTextKind::Hint, 0, "Bauteilhinweise anzeigen", "Show component hints", "Montrer commentaires des composants"},
    {"cb_NurText", UiTextKind::Hint, 0, "Nur Text", "Text only", "Texte seul"},
    {"TabSet", UiTextKind::Tab, 0, " Hauptschaltung ", " Main circuit ", " Circuit principal "},
    {"sb_BiboPlus", UiTextKind::Hint, 0, "N\xE4" "chste Gruppe", "Next group", "Groupe suivant"},
    {"sb_BiboMinus", UiTextKind::Hint, 0, "Vorherige Gruppe", "Previous group", "Groupe pr\xE9" "c\xE9" "dent"},
    {"OpenDialog1", UiTextKind::Filter, 0, "Projekt|*.prj|Makro|*.mak", "Project|*.prj|Macro|*.mak", "Projet|*.prj|Macro|*.mak"},
    {"SaveDialog1", UiTextKind::Filter, 0, "Projektdatei|*.prj", "Project|*.prj", "Projet|*.prj"},
    {"SaveDialog1", UiTextKind::Title, 0, "Projekt speichern", "Save project", "Sauvegarder projet"},
    {"SaveMakroDialog", UiTextKind::Filter, 0, "Makro|*.mak", "Macro|*.mak", "Macro|*.mak"},
    {"SaveMakroDialog", UiTextKind::Title, 0, "Makro speichern", "Save macro", "Sauvegarder macro"},
    {"SearchBtn", UiTextKind::Hint, 0, "Schnell finden...", "Quick search...", "Recherche rapide..."},
    {"CloseBibo", UiTextKind::Hint, 0, "Bibliothek aus-/einblenden", "Hide/show library", "Fermer/ouvrir la librairie"},
    // French only; English keeps the form's texts.
    {"InternetUpdate1", UiTextKind::Caption, 0, "Internet &Update...", nullptr, "&Mise \xE0 jour Internet..."},
    {"cbSpeed", UiTextKind::Item, 0, "Fast", nullptr, "Rapide"},
    {"cbSpeed", UiTextKind::Item, 1, "Slow", nullptr, "Lente"},
};

}  // namespace

// Widens the stored byte, so the result lies between 0 and 255 and is never negative. Relaxed
// order is enough because no other data is published through the index. Two calls in a row may
// differ if another thread sets the language in between, so code that needs one consistent
// language should read it once and keep the value.
int LanguageIndex() { return g_languageIndex.load(std::memory_order_relaxed); }

// Returns one of the three pointers it was given, so the result lives only as long as the caller's
// text, and a null for the chosen language comes back as null. Being an ordinary function, it is
// preferred over the three-argument template when plain literals are passed.
const char* ByLanguage(const char* german, const char* english, const char* french) {
    // The leading index selects the four-argument template, which makes the choice; the call
    // therefore does not come back to this overload.
    return ByLanguage<const char*>(LanguageIndex(), german, english, french);
}

// Also serves calls that mix strings and literals, where the template could not deduce a single
// type. The result is a copy, so it stays valid after temporary arguments are gone.
std::string ByLanguage(const std::string& german, const std::string& english, const std::string& french) {
    // Choosing by reference avoids copying all three texts; only the selected one is copied, into
    // the return value.
    return ByLanguage<const std::string&>(LanguageIndex(), german, english, french);
}

// Changes only the index. The table holds all languages side by side and needs no rebuild, but
// texts already returned by Translate or MainWindowLocalization are copies and keep their old
// language.
void SetLanguageIndex(int index) {
    g_languageIndex.store(static_cast<uint8_t>(index & 0xFF), std::memory_order_relaxed);
}

// Only reads the setting and leaves the current language alone. The value is returned without
// being checked against the three known languages or cut to a byte; that reduction happens in
// SetLanguageIndex.
int ReadLanguageIndex(const std::string& programFolder) {
    std::string path = programFolder;
    // Adds a separator only where one is missing, and accepts both slash styles: "app" becomes
    // "app/SPRACHE.INI", while a folder already ending in a slash or backslash is used unchanged.
    // The empty test has to come first, since back() on an empty string is undefined. It also
    // keeps an empty folder meaning the relative name "SPRACHE.INI" and not a file in the root
    // directory.
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    TIniFile ini(path + "SPRACHE.INI", false);
    return ini.ReadInteger("Sprache", "Sprache", 0);
}

void LoadLanguageIndex(const std::string& programFolder) {
    SetLanguageIndex(ReadLanguageIndex(programFolder));
}

// Discards whatever table existed, including entries added through AddTranslation, so additions
// have to be made after this call to survive.
void BuildTranslationTable() {
    // The new table is filled in a local object without the lock. Other threads can go on
    // translating with the old table meanwhile, and if an allocation throws here, the old table
    // stays in place.
    auto table = std::make_unique<std::vector<TTranslation>>();
    table->reserve(std::size(kEntries));
    // Each text is turned into a std::string, which must not be constructed from a null pointer.
    // Every row of kEntries therefore needs all three texts, unlike the main window rows, where
    // English may be null.
    for (const Entry& e : kEntries) table->push_back({e.german, e.english, e.french});
    // The lock covers just the exchange, so a concurrent Translate sees either the old table or
    // the complete new one, never a partly filled one. The old entries are destroyed by the
    // assignment while the lock is still held.
    std::lock_guard<std::mutex> lock(TableMutex());
    Table() = std::move(table);
}

// The entry goes to the end and duplicates are not checked. As Translate stops at the first match,
// an addition cannot override an earlier entry: once the fixed table is built, adding another
// "Wert" leaves the English result at "Value".
void AddTranslation(const std::string& german, const std::string& english, const std::string& french) {
    std::lock_guard<std::mutex> lock(TableMutex());
    // The test and the creation happen under the same lock, so two threads adding at once cannot
    // each create a table and lose an entry. A table created here holds only what has been added;
    // the fixed entries come solely from BuildTranslationTable.
    if (!Table()) Table() = std::make_unique<std::vector<TTranslation>>();
    Table()->push_back({german, english, french});
}

void FreeTranslationTable() {
    std::lock_guard<std::mutex> lock(TableMutex());
    Table().reset();
}

// The answer describes the moment of the call only; another thread may build or free the table
// right after the lock is released. Translate makes its own test under its own lock and does not
// depend on a prior call to this.
bool TranslationTableExists() {
    std::lock_guard<std::mutex> lock(TableMutex());
    return Table() != nullptr;
}

// Gives the caller an independent snapshot, duplicates included, that later additions or a release
// of the table do not affect.
std::vector<TTranslation> TranslationEntries() {
    std::lock_guard<std::mutex> lock(TableMutex());
    // The copy is finished before the lock guard is destroyed, so no other thread can change the
    // vector while it is being copied.
    return Table() ? *Table() : std::vector<TTranslation>{};
}

// Searches the table from the front, with the lock held until the result has been copied, so the
// cost grows with the position of the entry. The comparison is by bytes: case, blanks and encoding
// all have to match, and a key with an umlaut in UTF-8 would not find its Windows-1252 entry.
std::string Translate(const std::string& german) {
    std::lock_guard<std::mutex> lock(TableMutex());
    // The table is required even when the language is German; the argument is never handed back as
    // a substitute.
    if (!Table()) return "???";
    for (const TTranslation& t : *Table()) {
        // Going on only past entries that differ makes the first of several equal keys win.
        // "Knopf" is listed first with "Knob" and later with "Button", so English always gives
        // "Knob" and the later row is not reached.
        if (t.german != german) continue;
        // The index is read only once an entry has matched. With "Wert" found, 0 gives "Wert", 1
        // gives "Value" and 2 gives "Valeur".
        switch (LanguageIndex()) {
        case 0: return t.german;
        case 1: return t.english;
        case 2: return t.french;
        // An index such as 3 is not treated as German here, in contrast to ByLanguage.
        default: return "???";
        }
    }
    return "???";
}

// Independent of the table, its mutex and the current language, so it works before
// BuildTranslationTable and after FreeTranslationTable.
const std::vector<TMainWindowText>& MainWindowTexts() {
    // Built once, on the first call, with the initialisation guarded by the language against
    // concurrent callers. Afterwards the vector is never modified, so the returned reference can
    // be read without a lock. Copying a row copies its pointers, which still refer to the
    // literals.
    static const std::vector<TMainWindowText> texts(std::begin(kMainWindowTexts), std::end(kMainWindowTexts));
    return texts;
}

// Computes a list of assignments and touches no window itself; the caller has to apply them. It
// takes the table lock only inside each Translate call, never around them, as the mutex is not
// recursive.
std::vector<TUiText> MainWindowLocalization() {
    std::vector<TUiText> out;
    const std::string config = Translate("Konfiguration") + ": ";
    out.push_back({"tb_Config", UiTextKind::Hint, 0, config + Translate("Anwendung") + "..."});
    out.push_back({"tb_ConfigHW", UiTextKind::Hint, 0, config + Translate("Hardware") + "..."});
    out.push_back({"tb_Frontplatte", UiTextKind::Hint, 0, config + Translate("Frontplatte") + "..."});
    // The ampersand is put before the translated word, so the access key is its first letter and
    // changes with the language: H for "Hardware" in English, M for the French word.
    out.push_back({"Hardware2", UiTextKind::Caption, 0, "&" + Translate("Hardware") + "..."});
    out.push_back({"Anwendung1", UiTextKind::Caption, 0, "&" + Translate("Anwendung") + "..."});
    // Read once for the test and the whole loop, so that all fixed rows come out in the same
    // language even if the index is changed meanwhile.
    const int language = LanguageIndex();
    // German and unknown indices end with the five composed texts. The German column of the fixed
    // rows is not emitted, so the window is expected to hold its German texts already; this list
    // alone cannot turn an English or French window back.
    if (language != 1 && language != 2) return out;
    for (const TMainWindowText& t : MainWindowTexts()) {
        const char* text = language == 1 ? t.english : t.french;
        // A null text means that the object keeps what it has, and it must be skipped because the
        // std::string in TUiText cannot be built from null. The last three rows have no English
        // text, so English gets three entries fewer than French: InternetUpdate1 and the two
        // cbSpeed items are missing.
        if (text) out.push_back({t.object, t.kind, t.item, text});
    }
    return out;
}

}  // namespace nemrix
