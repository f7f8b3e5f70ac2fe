<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_CA">
<context>
    <name>Batch</name>
    <message>
        <source>line %1: %2</source>
        <translation>ligne %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>unknown column %1 (the columns are %2)</source>
        <translation>colonne inconnue %1 (les colonnes sont %2)</translation>
    </message>
    <message>
        <source>column &apos;%1&apos; appears twice</source>
        <translation>la colonne &apos;%1&apos; paraît deux fois</translation>
    </message>
    <message>
        <source>the header names neither To and Weight nor Amount</source>
        <translation>l’en-tête ne nomme ni To et Weight ni Amount</translation>
    </message>
    <message>
        <source>%1 holds a byte-order mark or a NUL character</source>
        <translation>%1 contient une marque d’ordre des octets ou un caractère NUL</translation>
    </message>
    <message>
        <source>%1 %2 is not true/false, t/f, 1/0 or yes/no</source>
        <translation>%1 %2 n’est pas true/false, t/f, 1/0 ou yes/no</translation>
    </message>
    <message>
        <source>the line has %1 cells and the header names %2 columns</source>
        <translation>la ligne a %1 cellules et l’en-tête nomme %2 colonnes</translation>
    </message>
    <message>
        <source>give a letter&apos;s To and Weight or an Amount, not both</source>
        <translation>donnez le To et le Weight d’une lettre ou un Amount, pas les deux</translation>
    </message>
    <message>
        <source>give a letter&apos;s To and Weight, or an Amount</source>
        <translation>donnez le To et le Weight d’une lettre, ou un Amount</translation>
    </message>
    <message>
        <source>To names the country the letter goes to</source>
        <translation>To nomme le pays où va la lettre</translation>
    </message>
    <message>
        <source>Weight gives the letter&apos;s weight with its unit, as 45g or 1.5oz</source>
        <translation>Weight donne le poids de la lettre avec son unité, comme 45g ou 1.5oz</translation>
    </message>
    <message>
        <source>Weight %1: %2</source>
        <translation>Weight %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Size is letter or oversize, not %1</source>
        <translation>Size est letter ou oversize, pas %1</translation>
    </message>
    <message>
        <source>Size, Booklet and Nonmachinable describe a letter, not an Amount</source>
        <translation>Size, Booklet et Nonmachinable décrivent une lettre, pas un Amount</translation>
    </message>
    <message>
        <source>Amount must be from 0.01 to 100.00, not %1</source>
        <translation>Amount doit être de 0.01 à 100.00, pas %1</translation>
    </message>
    <message>
        <source>Count must be a whole number from 1 to 10,000, not %1</source>
        <translation>Count doit être un nombre entier de 1 à 10&#xa0;000, pas %1</translation>
    </message>
    <message>
        <source>the file lists no letters: after its header, a line per letter</source>
        <translation>le fichier ne liste aucune lettre&#xa0;: après son en-tête, une ligne par lettre</translation>
    </message>
    <message>
        <source>the file is empty: it needs a header and a line per letter</source>
        <translation>le fichier est vide&#xa0;: il lui faut un en-tête et une ligne par lettre</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 à destination de %2</translation>
    </message>
    <message>
        <source>, oversize</source>
        <translation>, surdimensionnée</translation>
    </message>
    <message>
        <source>, single stamp</source>
        <translation>, timbre à l’unité</translation>
    </message>
    <message>
        <source>, nonmachinable</source>
        <translation>, non mécanisable</translation>
    </message>
    <message>
        <source> (%1)</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>line %1, %2: %3 a letter, %4</source>
        <translation>ligne %1, %2&#xa0;: %3 la lettre, %4</translation>
    </message>
    <message>
        <source>  %1: %2</source>
        <translation>  %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>  %1 left unpaid</source>
        <translation>  %1 non affranchie(s)</translation>
    </message>
    <message>
        <source>Totals: %1, overpayment %2, %3 marked; %4</source>
        <translation>Totaux&#xa0;: %1, surplus %2, %3 marqué(s); %4</translation>
    </message>
    <message>
        <source>proven optimal</source>
        <translation>optimal prouvé</translation>
    </message>
    <message>
        <source>not proven optimal</source>
        <translation>optimal non prouvé</translation>
    </message>
    <message>
        <source>line %1 (%2)</source>
        <translation>ligne %1 (%2)</translation>
    </message>
    <message>
        <source>The stock cannot pay %1: %2</source>
        <translation>Le stock ne peut pas affranchir %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>No purchase of the class&apos;s kinds pays %1 exactly: a smaller denomination is needed</source>
        <translation>Aucun achat des sortes de la catégorie ne paie exactement %1&#xa0;: il faut une plus petite valeur</translation>
    </message>
    <message>
        <source>Buy %1 (%2) to pay the %3 left</source>
        <translation>Acheter %1 (%2) pour affranchir les %3 qui restent</translation>
    </message>
    <message>
        <source>%1 at %2, %3 totalling %4: %5</source>
        <translation>%1 à %2, %3 totalisant %4&#xa0;: %5</translation>
    </message>
    <message>
        <source>Nothing to take: the plan pays no letter</source>
        <translation>Rien à prendre&#xa0;: le plan n’affranchit aucune lettre</translation>
    </message>
</context>
<context>
    <name>CountPhrase</name>
    <message numerus="yes">
        <source>%n week(s)</source>
        <translation>
            <numerusform>%n semaine</numerusform>
            <numerusform>%n semaines</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n stamp(s)</source>
        <translation>
            <numerusform>%n timbre</numerusform>
            <numerusform>%n timbres</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n row(s)</source>
        <translation>
            <numerusform>%n rangée</numerusform>
            <numerusform>%n rangées</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n line(s)</source>
        <translation>
            <numerusform>%n ligne</numerusform>
            <numerusform>%n lignes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n rate row(s)</source>
        <translation>
            <numerusform>%n rangée de tarif</numerusform>
            <numerusform>%n rangées de tarif</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n letter(s)</source>
        <translation>
            <numerusform>%n lettre</numerusform>
            <numerusform>%n lettres</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n spend-first stamp(s)</source>
        <translation>
            <numerusform>%n timbre à écouler d’abord</numerusform>
            <numerusform>%n timbres à écouler d’abord</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DatabaseLayout</name>
    <message>
        <source>The database has the layout of version %1, which a newer Ombrix made; this one knows layouts up to %2 and leaves it as it is: open it with that newer Ombrix</source>
        <translation>La base de données a la disposition de la version %1, faite par un Ombrix plus récent; celui-ci connaît les dispositions jusqu’à la %2 et la laisse telle quelle : ouvrez-la avec cet Ombrix plus récent</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>Ombrix manual</source>
        <translation>Manuel d’Ombrix</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>À &amp;propos</translation>
    </message>
    <message>
        <source>a database of the unknown engine &apos;%1&apos;</source>
        <translation>une base de données du moteur inconnu « %1 »</translation>
    </message>
    <message>
        <source>The stock is kept in %1, found through the alias &quot;%2&quot; in %3.</source>
        <translation>Le stock est conservé dans %1, trouvé par l’alias « %2 » dans %3.</translation>
    </message>
    <message>
        <source>The alias &quot;%1&quot; is not defined in %2.</source>
        <translation>L’alias « %1 » n’est pas défini dans %2.</translation>
    </message>
    <message>
        <source>Ombrix, the stamp chooser, version %1.

License: %2

%3</source>
        <translation>Ombrix, le choix des timbres, version %1.

Licence&#xa0;: %2

%3</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>inconnue</translation>
    </message>
    <message>
        <source>not stated in this build</source>
        <translation>non précisée dans cette version</translation>
    </message>
    <message>
        <source>About Ombrix</source>
        <translation>À propos d’Ombrix</translation>
    </message>
    <message>
        <source>:/manual.html</source>
        <comment>the manual&apos;s resource; each language has its own</comment>
        <translation>:/manual_fr_CA.html</translation>
    </message>
</context>
<context>
    <name>HouseholdChoice</name>
    <message>
        <source>The stamps on a letter are at most a number from 1 to %1, or 0 for no limit, not %2</source>
        <translation>Les timbres d’une lettre sont au plus un nombre de 1 à %1, ou 0 pour aucune limite, et non %2</translation>
    </message>
    <message>
        <source>There is no kind %1 in the stock; nothing was marked</source>
        <translation>Il n’y a pas de sorte %1 dans le stock; rien n’a été marqué</translation>
    </message>
    <message>
        <source>the cap on stamps is a whole number from 1 to %1, not &apos;%2&apos;</source>
        <translation>le plafond de timbres est un nombre entier de 1 à %1, pas « %2 »</translation>
    </message>
</context>
<context>
    <name>Inventory</name>
    <message>
        <source>line %1: a quoted cell is not closed</source>
        <translation>ligne %1&#xa0;: une cellule entre guillemets n’est pas fermée</translation>
    </message>
    <message>
        <source>line %1: text after a closing quote</source>
        <translation>ligne %1&#xa0;: du texte après un guillemet fermant</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>ligne %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>line %1: the text is not valid UTF-8</source>
        <translation>ligne %1&#xa0;: le texte n’est pas de l’UTF-8 valide</translation>
    </message>
    <message>
        <source>line 1: a column&apos;s name holds a byte-order mark (U+FEFF)</source>
        <translation>ligne 1&#xa0;: le nom d’une colonne contient une marque d’ordre des octets (U+FEFF)</translation>
    </message>
    <message>
        <source>line 1: unknown column %1 (the columns are %2)</source>
        <translation>ligne 1&#xa0;: colonne %1 inconnue (les colonnes sont %2)</translation>
    </message>
    <message>
        <source>line 1: column &apos;%1&apos; appears twice</source>
        <translation>ligne 1&#xa0;: la colonne « %1 » figure deux fois</translation>
    </message>
    <message>
        <source>%1 holds a byte-order mark (U+FEFF)</source>
        <translation>%1 contient une marque d’ordre des octets (U+FEFF)</translation>
    </message>
    <message>
        <source>Country %1 is neither &quot;Canada&quot; nor &quot;USA&quot;, as the class buttons spell them</source>
        <translation>Le pays (Country) %1 n’est ni « Canada » ni « USA », tels que les boutons de catégorie les écrivent</translation>
    </message>
    <message>
        <source>Deductible %1 is not true/false, t/f, 1/0 or yes/no</source>
        <translation>Déductible (Deductible) %1 n’est pas true/false, t/f, 1/0 ni yes/no</translation>
    </message>
    <message>
        <source>Denomination %1</source>
        <translation>Valeur (Denomination) %1</translation>
    </message>
    <message>
        <source>OnHand %1: on hand cannot be negative</source>
        <translation>En main (OnHand) %1&#xa0;: le nombre en main ne peut être négatif</translation>
    </message>
    <message>
        <source>the rate stamp %1 needs the Country of its class</source>
        <translation>le timbre à tarif %1 exige le pays (Country) de sa catégorie</translation>
    </message>
    <message>
        <source>line 1: the file has no header row</source>
        <translation>ligne 1&#xa0;: le fichier n’a pas de rangée d’en-tête</translation>
    </message>
    <message>
        <source>cannot write the CSV: %1</source>
        <translation>impossible d’écrire le CSV&#xa0;: %1</translation>
    </message>
    <message>
        <source>deductible</source>
        <translation>déductible</translation>
    </message>
    <message>
        <source>not deductible</source>
        <translation>non déductible</translation>
    </message>
    <message>
        <source>%1: NUsed is %2, not 0 (a search was cut short)</source>
        <translation>%1&#xa0;: NUsed vaut %2, et non 0 (une recherche a été interrompue)</translation>
    </message>
    <message>
        <source>%1: denomination %2 is not an exact currency value (at most four decimals)</source>
        <translation>%1&#xa0;: la valeur %2 n’est pas un montant exact (quatre décimales au plus)</translation>
    </message>
    <message>
        <source>%1: denomination %2 is below 0.0010 and counts as no cents</source>
        <translation>%1&#xa0;: la valeur %2 est inférieure à 0,0010 et ne compte pour aucun cent</translation>
    </message>
    <message>
        <source>%1: denomination %2 appears more than once in its class (also row %3)</source>
        <translation>%1&#xa0;: la valeur %2 figure plus d’une fois dans sa catégorie (aussi la rangée %3)</translation>
    </message>
    <message>
        <source>row %1 (%2)</source>
        <translation>rangée %1 (%2)</translation>
    </message>
    <message>
        <source>%1: a second row of %2 stamps in its class (also row %3)</source>
        <translation>%1&#xa0;: une deuxième rangée de timbres %2 dans sa catégorie (aussi la rangée %3)</translation>
    </message>
    <message>
        <source>%1: country &apos;%2&apos; is neither Canada nor USA</source>
        <translation>%1&#xa0;: le pays « %2 » n’est ni Canada ni USA</translation>
    </message>
    <message>
        <source>%1: the count on hand is empty</source>
        <translation>%1&#xa0;: le nombre en main est vide</translation>
    </message>
    <message>
        <source>%1: the count on hand is %2, below 0</source>
        <translation>%1&#xa0;: le nombre en main est %2, sous 0</translation>
    </message>
    <message>
        <source>%1: the denomination is empty</source>
        <translation>%1&#xa0;: la valeur est vide</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; is no rate stamp of %3</source>
        <translation>%1&#xa0;: « %2 » n’est pas un timbre à tarif de %3</translation>
    </message>
    <message>
        <source>SpendFirst &apos;%1&apos; is not true/false, t/f, 1/0 or yes/no</source>
        <translation>SpendFirst « %1 » n’est pas true/false, t/f, 1/0 ou yes/no</translation>
    </message>
    <message>
        <source>OnHand %1 is not a whole number from -2147483648 to 2147483647</source>
        <translation>OnHand %1 n’est pas un nombre entier de -2147483648 à 2147483647</translation>
    </message>
    <message>
        <source>%1 cells where the header has %2</source>
        <translation>%1 cellules là où l’en-tête en a %2</translation>
    </message>
</context>
<context>
    <name>Ledger</name>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Pays</translation>
    </message>
    <message>
        <source>Deductible</source>
        <translation>Déductible</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Montant</translation>
    </message>
    <message>
        <source>Stamps</source>
        <translation>Timbres</translation>
    </message>
    <message>
        <source>Face value</source>
        <translation>Valeur faciale</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Undone</source>
        <translation>Annulée</translation>
    </message>
    <message>
        <source>January</source>
        <translation>janvier</translation>
    </message>
    <message>
        <source>February</source>
        <translation>février</translation>
    </message>
    <message>
        <source>March</source>
        <translation>mars</translation>
    </message>
    <message>
        <source>April</source>
        <translation>avril</translation>
    </message>
    <message>
        <source>May</source>
        <translation>mai</translation>
    </message>
    <message>
        <source>June</source>
        <translation>juin</translation>
    </message>
    <message>
        <source>July</source>
        <translation>juillet</translation>
    </message>
    <message>
        <source>August</source>
        <translation>août</translation>
    </message>
    <message>
        <source>September</source>
        <translation>septembre</translation>
    </message>
    <message>
        <source>October</source>
        <translation>octobre</translation>
    </message>
    <message>
        <source>November</source>
        <translation>novembre</translation>
    </message>
    <message>
        <source>December</source>
        <translation>décembre</translation>
    </message>
    <message>
        <source>Postage used in %1: %2</source>
        <translation>Affranchissement utilisé en %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Face value is what the stamps were worth as used: rate stamps count at the rate in force on the day of the use.</source>
        <translation>La valeur faciale est ce que valaient les timbres à leur utilisation&#xa0;: les timbres à tarif comptent au tarif en vigueur le jour de l’utilisation.</translation>
    </message>
    <message>
        <source>
Undone uses are listed and count in no total.

</source>
        <translation>
Les utilisations annulées sont inscrites et ne comptent dans aucun total.

</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Mois</translation>
    </message>
    <message>
        <source>Uses</source>
        <translation>Utilisations</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>No stamps of this class were used in %1.
</source>
        <translation>Aucun timbre de cette catégorie n’a été utilisé en %1.
</translation>
    </message>
    <message>
        <source>Uses:
</source>
        <translation>Utilisations&#xa0;:
</translation>
    </message>
    <message>
        <source>%1  %2  %3  face value %4</source>
        <translation>%1  %2  %3  valeur faciale %4</translation>
    </message>
    <message>
        <source>  undone</source>
        <translation>  annulée</translation>
    </message>
</context>
<context>
    <name>PostageRates</name>
    <message>
        <source>Domestic letter</source>
        <translation>Poste-lettres du régime intérieur</translation>
    </message>
    <message>
        <source>Domestic letter, booklet, coil or pane</source>
        <translation>Poste-lettres du régime intérieur, carnet, rouleau ou feuillet</translation>
    </message>
    <message>
        <source>Domestic oversize letter</source>
        <translation>Envoi surdimensionné du régime intérieur</translation>
    </message>
    <message>
        <source>Each additional ounce</source>
        <translation>Chaque once additionnelle</translation>
    </message>
    <message>
        <source>Nonmachinable surcharge</source>
        <translation>Supplément pour envoi non mécanisable</translation>
    </message>
    <message>
        <source>Domestic postcard</source>
        <translation>Carte postale du régime intérieur</translation>
    </message>
    <message>
        <source>Letter to the USA</source>
        <translation>Lettre à destination des États-Unis</translation>
    </message>
    <message>
        <source>Oversize letter to the USA</source>
        <translation>Envoi surdimensionné à destination des États-Unis</translation>
    </message>
    <message>
        <source>Letter to Canada</source>
        <translation>Lettre à destination du Canada</translation>
    </message>
    <message>
        <source>International letter</source>
        <translation>Lettre du régime international</translation>
    </message>
    <message>
        <source>International oversize letter</source>
        <translation>Envoi surdimensionné du régime international</translation>
    </message>
    <message>
        <source>up to %1</source>
        <translation>jusqu’à %1</translation>
    </message>
    <message>
        <source>, per %1</source>
        <translation>, par %1</translation>
    </message>
    <message>
        <source>%1, %2: %3</source>
        <translation>%1, %2&#xa0;: %3</translation>
    </message>
    <message>
        <source>%1, from %2 %3</source>
        <translation>%1, du %2 %3</translation>
    </message>
    <message>
        <source>until further notice</source>
        <translation>jusqu’à nouvel ordre</translation>
    </message>
    <message>
        <source>until %1</source>
        <translation>au %1</translation>
    </message>
    <message>
        <source>unknown posting country &quot;%1&quot; (Canada or USA)</source>
        <translation>pays d’expédition « %1 » inconnu (Canada ou USA)</translation>
    </message>
    <message>
        <source>the letter needs a destination</source>
        <translation>la lettre doit avoir une destination</translation>
    </message>
    <message>
        <source>the weight must be more than 0 g</source>
        <translation>le poids doit dépasser 0 g</translation>
    </message>
    <message>
        <source>the letter needs a date</source>
        <translation>la lettre doit avoir une date</translation>
    </message>
    <message>
        <source>no rate is known for a postcard from %1 to %2 on %3</source>
        <translation>aucun tarif n’est connu pour une carte postale (origine&#xa0;: %1, destination&#xa0;: %2) le %3</translation>
    </message>
    <message>
        <source>%1 from %2 to %3</source>
        <translation>%1 (origine&#xa0;: %2, destination&#xa0;: %3)</translation>
    </message>
    <message>
        <source>a postcard</source>
        <translation>une carte postale</translation>
    </message>
    <message>
        <source>an oversize letter</source>
        <translation>un envoi surdimensionné</translation>
    </message>
    <message>
        <source>a letter</source>
        <translation>une lettre</translation>
    </message>
    <message>
        <source>no rate is known for %1 on %2</source>
        <translation>aucun tarif n’est connu pour %1 le %2</translation>
    </message>
    <message>
        <source>no rate is known for %1 of %2: the heaviest band known is %3</source>
        <translation>aucun tarif n’est connu pour %1 de %2&#xa0;: la tranche de poids connue la plus lourde est %3</translation>
    </message>
    <message>
        <source>a standard letter over %1 takes the oversize rate</source>
        <translation>une lettre standard de plus de %1 prend le tarif des envois surdimensionnés</translation>
    </message>
    <message>
        <source>no nonmachinable surcharge is known for %1 on %2</source>
        <translation>aucun supplément pour envoi non mécanisable n’est connu pour %1 le %2</translation>
    </message>
    <message>
        <source>unknown rate stamp</source>
        <translation>timbre à tarif inconnu</translation>
    </message>
    <message>
        <source>no rate is known for the %1 stamp of %2 on %3</source>
        <translation>aucun tarif n’est connu pour le timbre %1 de %2 le %3</translation>
    </message>
    <message>
        <source>from %1</source>
        <translation>du %1</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>du %1 au %2</translation>
    </message>
    <message>
        <source>%1 %2 up to %3</source>
        <translation>%1 %2 jusqu’à %3</translation>
    </message>
    <message>
        <source>line %1: </source>
        <translation>ligne %1&#xa0;: </translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a weight such as 30 g or 1.5 oz</source>
        <translation>« %1 » n’est pas un poids comme 30 g ou 1.5 oz</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is heavier than any letter</source>
        <translation>« %1 » est plus lourd que toute lettre</translation>
    </message>
    <message>
        <source>the row has no in-force date</source>
        <translation>la rangée n’a pas de date d’entrée en vigueur</translation>
    </message>
    <message>
        <source>in force until %1, before it comes into force on %2</source>
        <translation>en vigueur jusqu’au %1, avant son entrée en vigueur le %2</translation>
    </message>
    <message>
        <source>the band must be heavier than 0</source>
        <translation>la tranche de poids doit dépasser 0</translation>
    </message>
    <message>
        <source>the step must be heavier than 0</source>
        <translation>le palier doit dépasser 0</translation>
    </message>
    <message>
        <source>the price must be more than 0</source>
        <translation>le prix doit dépasser 0</translation>
    </message>
    <message>
        <source>the row names no source</source>
        <translation>la rangée ne nomme aucune source</translation>
    </message>
    <message>
        <source>%1 %2 overlaps %3 (%4): both are in force on %5</source>
        <translation>%1 %2 chevauche %3 (%4)&#xa0;: les deux sont en vigueur le %5</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>la ligne %1</translation>
    </message>
    <message>
        <source>the stored row</source>
        <translation>la rangée conservée</translation>
    </message>
    <message>
        <source>the header must be &quot;%1&quot;</source>
        <translation>l’en-tête doit être « %1 »</translation>
    </message>
    <message>
        <source>a quoted field is not closed</source>
        <translation>un champ entre guillemets n’est pas fermé</translation>
    </message>
    <message>
        <source>8 fields expected, found %1</source>
        <translation>8 champs attendus, %1 trouvés</translation>
    </message>
    <message>
        <source>unknown service &quot;%1&quot; (one of %2)</source>
        <translation>service inconnu « %1 » (l’un de %2)</translation>
    </message>
    <message>
        <source>band: %1</source>
        <translation>tranche&#xa0;: %1</translation>
    </message>
    <message>
        <source>step: %1</source>
        <translation>palier&#xa0;: %1</translation>
    </message>
    <message>
        <source>the price &quot;%1&quot; has more than four decimals</source>
        <translation>le prix « %1 » a plus de quatre décimales</translation>
    </message>
    <message>
        <source>the price &quot;%1&quot;: %2</source>
        <translation>le prix « %1 »&#xa0;: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a date as YYYY-MM-DD</source>
        <translation>« %1 » n’est pas une date AAAA-MM-JJ</translation>
    </message>
    <message>
        <source>the file has no header line &quot;%1&quot;</source>
        <translation>le fichier n’a pas de ligne d’en-tête « %1 »</translation>
    </message>
    <message>
        <source>schedule row %1: </source>
        <translation>rangée %1 de l’annexe&#xa0;: </translation>
    </message>
    <message>
        <source>a price outside items 1 and 2</source>
        <translation>un prix hors des articles 1 et 2</translation>
    </message>
    <message>
        <source>a price outside item 1</source>
        <translation>un prix hors de l’article 1</translation>
    </message>
    <message>
        <source>a price without a weight band</source>
        <translation>un prix sans tranche de poids</translation>
    </message>
    <message>
        <source>a price without an in-force date</source>
        <translation>un prix sans date d’entrée en vigueur</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>ligne %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>the file is neither the Letter Mail Regulations (SOR/88-430) nor the International Letter-post Items Regulations (SOR/83-807) in their official XML</source>
        <translation>le fichier n’est ni le Règlement sur les envois poste-lettres (DORS/88-430) ni le Règlement sur les envois poste-lettres du régime international (DORS/83-807) dans leur XML officiel</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a schedule this reader knows (SOR/88-430, SOR/83-807)</source>
        <translation>« %1 » n’est pas une annexe que ce lecteur connaît (DORS/88-430, DORS/83-807)</translation>
    </message>
    <message>
        <source>no priced row in the schedule</source>
        <translation>aucune rangée de prix dans l’annexe</translation>
    </message>
</context>
<context>
    <name>RateKinds</name>
    <message>
        <source>row %1 of Stamps is a &apos;%2&apos; stamp, which is no rate stamp of %3</source>
        <translation>la rangée %1 de Stamps est un timbre « %2 », qui n’est pas un timbre à tarif de %3</translation>
    </message>
    <message>
        <source>The stock of %1 already has a row of %2 stamps%3; change its count there instead of adding a second one</source>
        <translation>Le stock de %1 a déjà une rangée de timbres %2%3; changez-en le nombre plutôt que d’en ajouter une deuxième</translation>
    </message>
    <message>
        <source> (%1 on hand)</source>
        <translation> (%1 en main)</translation>
    </message>
    <message>
        <source>from %1 the %2 stamp is worth %3</source>
        <translation>dès le %1, le timbre %2 vaut %3</translation>
    </message>
    <message>
        <source>; your %1 %2 stamps then pay %3 %4</source>
        <translation>; vos %1 timbres %2 paient alors %3 %4</translation>
    </message>
    <message>
        <source>more</source>
        <translation>de plus</translation>
    </message>
    <message>
        <source>less</source>
        <translation>de moins</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no rate stamp of %2 (those are %3)</source>
        <translation>« %1 » n’est pas un timbre à tarif de %2 (ce sont&#xa0;: %3)</translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucun</translation>
    </message>
</context>
<context>
    <name>RateStore</name>
    <message>
        <source>the shipped postage rates are missing</source>
        <translation>les tarifs postaux fournis sont introuvables</translation>
    </message>
    <message>
        <source>the shipped postage rates are refused: %1</source>
        <translation>les tarifs postaux fournis sont refusés&#xa0;: %1</translation>
    </message>
    <message>
        <source>Added %1 shipped with Ombrix %2: %3</source>
        <translation>Ajout de %1 fournis avec Ombrix %2&#xa0;: %3</translation>
    </message>
    <message>
        <source>1 postage rate</source>
        <translation>1 tarif postal</translation>
    </message>
    <message>
        <source>%1 postage rates</source>
        <translation>%1 tarifs postaux</translation>
    </message>
    <message>
        <source>%1 rates as known on %2</source>
        <translation>Tarifs connus au %2 (origine&#xa0;: %1)</translation>
    </message>
    <message>
        <source>; a newer change may be in force: a newer Ombrix brings it, or ombrix-cli rates import of the regulations&apos; official XML</source>
        <translation>; un changement plus récent peut être en vigueur&#xa0;: une version plus récente d’Ombrix l’apporte, ou ombrix-cli rates import du XML officiel du règlement</translation>
    </message>
    <message>
        <source>; a newer change may be in force: a newer Ombrix brings it, or ombrix-cli rates import of rows citing the operator&apos;s price list</source>
        <translation>; un changement plus récent peut être en vigueur&#xa0;: une version plus récente d’Ombrix l’apporte, ou ombrix-cli rates import de rangées qui citent la liste de prix de l’exploitant</translation>
    </message>
    <message>
        <source>PostageRates row %1: unknown service &apos;%2&apos; or unit &apos;%3&apos;</source>
        <translation>PostageRates, rangée %1&#xa0;: service « %2 » ou unité « %3 » inconnus</translation>
    </message>
    <message>
        <source>%1 from %2</source>
        <translation>%1 à partir du %2</translation>
    </message>
</context>
<context>
    <name>ReportPdf</name>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Montant</translation>
    </message>
    <message>
        <source>Stamps</source>
        <translation>Timbres</translation>
    </message>
    <message>
        <source>Face value</source>
        <translation>Valeur faciale</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Undone</source>
        <translation>Annulée</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Mois</translation>
    </message>
    <message>
        <source>Uses</source>
        <translation>Utilisations</translation>
    </message>
    <message>
        <source>undone</source>
        <translation>annulée</translation>
    </message>
    <message>
        <source>Printed %1</source>
        <translation>Imprimé le %1</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Page %1 de %2</translation>
    </message>
    <message>
        <source>Undone uses are listed and count in no total.</source>
        <translation>Les utilisations annulées sont inscrites et ne comptent dans aucun total.</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>No stamps of this class were used in %1.</source>
        <translation>Aucun timbre de cette catégorie n’a été utilisé en %1.</translation>
    </message>
    <message>
        <source>cannot lay out the report&apos;s pages</source>
        <translation>impossible de mettre en page le rapport</translation>
    </message>
    <message>
        <source>cannot start a page of the report</source>
        <translation>impossible de commencer une page du rapport</translation>
    </message>
</context>
<context>
    <name>Search</name>
    <message>
        <source>At most %1 pay %2 more than the stock can: %3 in place of %4</source>
        <translation>Au plus %1 paient %2 de plus que ce que le stock peut&#xa0;: %3 au lieu de %4</translation>
    </message>
    <message>
        <source>At most %1 leave %2 unpaid: without the limit the stock pays %3</source>
        <translation>Au plus %1 laissent %2 impayé&#xa0;: sans la limite, le stock paie %3</translation>
    </message>
    <message>
        <source>At most %1 cannot pay this: without the limit the stock pays %2</source>
        <translation>Au plus %1 ne peuvent pas payer ce montant&#xa0;: sans la limite, le stock paie %2</translation>
    </message>
    <message>
        <source>(need more stamps)</source>
        <translation>(il faut plus de timbres)</translation>
    </message>
    <message>
        <source>%susing %d of %d¢ on top of %d making %d¢</source>
        <translation>%sen utilisant %d de %d¢ en plus de %d faisant %d¢</translation>
    </message>
    <message>
        <source>%s totalling $%.2f:</source>
        <translation>%s totalisant $%.2f&#xa0;:</translation>
    </message>
    <message>
        <source>%s %d x %.2m,</source>
        <translation>%s %d x %.2m,</translation>
    </message>
</context>
<context>
    <name>ShoppingList</name>
    <message>
        <source>less than a week</source>
        <translation>moins d’une semaine</translation>
    </message>
    <message>
        <source>not used in %1 days</source>
        <translation>pas utilisé en %1 jours</translation>
    </message>
    <message>
        <source>none left</source>
        <translation>épuisé</translation>
    </message>
    <message>
        <source>lasts %1</source>
        <translation>dure %1</translation>
    </message>
    <message>
        <source>Nothing to buy: no kind of %1 is below its minimum</source>
        <translation>Rien à acheter&#xa0;: aucune sorte de %1 n’est sous son minimum</translation>
    </message>
    <message>
        <source>Shopping list for %1 on %2:</source>
        <translation>Liste d’achats pour %1 le %2&#xa0;:</translation>
    </message>
    <message>
        <source>value not known (%1)</source>
        <translation>valeur inconnue (%1)</translation>
    </message>
    <message>
        <source>%1 used in %2 days, %3, %4 once bought</source>
        <translation>%1 utilisés en %2 jours, %3, %4 une fois achetés</translation>
    </message>
    <message>
        <source>  %1: %2 on hand, minimum %3; buy %4 to reach %5: %6; %7</source>
        <translation>  %1&#xa0;: %2 en main, minimum %3; acheter %4 pour atteindre %5&#xa0;: %6; %7</translation>
    </message>
    <message>
        <source>In all %1, %2</source>
        <translation>En tout %1, %2</translation>
    </message>
    <message>
        <source> and %1 whose value is not known</source>
        <translation> et %1 dont la valeur est inconnue</translation>
    </message>
    <message>
        <source>Note: buying the rate stamps before the known increase on %1 saves %2</source>
        <translation>Note&#xa0;: acheter les timbres à tarif avant la hausse connue du %1 épargne %2</translation>
    </message>
</context>
<context>
    <name>SpendFirst</name>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1
It spends %2.</source>
        <translation>%1
Elle écoule %2.</translation>
    </message>
</context>
<context>
    <name>StampUse</name>
    <message>
        <source>The use %1 of the history lists its stamps as &apos;%2&apos;, which cannot be read</source>
        <translation>L’utilisation %1 de l’historique inscrit ses timbres comme « %2 », ce qui est illisible</translation>
    </message>
    <message>
        <source>%1 is in the stock of %2 %3 times, so it is not clear which to change; &apos;ombrix-cli check&apos; lists the rows</source>
        <translation>%1 figure %3 fois dans le stock de %2, on ne sait donc pas laquelle changer; « ombrix-cli check » énumère les rangées</translation>
    </message>
    <message>
        <source>Not enough stamps of %1 in %2: %3 left, and the line takes %4; nothing was used</source>
        <translation>Pas assez de timbres de %1 dans %2&#xa0;: il en reste %3 et la ligne en prend %4; rien n’a été utilisé</translation>
    </message>
    <message>
        <source>The stock of %1 changed during the use; nothing was used</source>
        <translation>Le stock de %1 a changé pendant l’utilisation; rien n’a été utilisé</translation>
    </message>
    <message>
        <source> totalling </source>
        <comment>the word between the count and the total of the search&apos;s line, &quot;%s totalling $%.2f:&quot;</comment>
        <translation> totalisant </translation>
    </message>
    <message>
        <source>Use %1 (%2)?</source>
        <translation>Utiliser %1 (%2)?</translation>
    </message>
    <message>
        <source>Use %1 %2 %3, %4,%5?</source>
        <translation>Utiliser %1 %3 %2, %4,%5?</translation>
    </message>
    <message>
        <source>deductible</source>
        <translation>déductible</translation>
    </message>
    <message>
        <source>not deductible</source>
        <translation>non déductible</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>Nothing to use: the line lists no stamps</source>
        <translation>Rien à utiliser&#xa0;: la ligne n’énumère aucun timbre</translation>
    </message>
    <message>
        <source>Nothing to use: the line takes %1 of %2</source>
        <translation>Rien à utiliser&#xa0;: la ligne prend %1 de %2</translation>
    </message>
    <message>
        <source>Nothing to undo: the use %1 is not in the history</source>
        <translation>Rien à annuler&#xa0;: l’utilisation %1 n’est pas dans l’historique</translation>
    </message>
    <message>
        <source>Nothing to undo: that use was undone already</source>
        <translation>Rien à annuler&#xa0;: cette utilisation a déjà été annulée</translation>
    </message>
    <message>
        <source>Nothing to undo: the stock was replaced by an import after the latest use, which ends what can be undone; nothing changed</source>
        <translation>Rien à annuler&#xa0;: le stock a été remplacé par une importation après la dernière utilisation, ce qui met fin à ce qui peut être annulé; rien n’a changé</translation>
    </message>
    <message>
        <source>Nothing to undo: no stamps have been used yet</source>
        <translation>Rien à annuler&#xa0;: aucun timbre n’a encore été utilisé</translation>
    </message>
    <message>
        <source>Nothing to undo: every use of stamps was undone already</source>
        <translation>Rien à annuler&#xa0;: toutes les utilisations de timbres ont déjà été annulées</translation>
    </message>
    <message>
        <source>Cannot undo the use %1: the stock was replaced by an import since, which ends what can be undone; nothing changed</source>
        <translation>Impossible d’annuler l’utilisation %1&#xa0;: le stock a depuis été remplacé par une importation, ce qui met fin à ce qui peut être annulé; rien n’a changé</translation>
    </message>
    <message>
        <source>undone</source>
        <translation>annulée</translation>
    </message>
</context>
<context>
    <name>StockLevels</name>
    <message>
        <source>The kind is no longer in the stock; nothing was set</source>
        <translation>La sorte n’est plus dans le stock; rien n’a été fixé</translation>
    </message>
    <message>
        <source>The stock of %1 has no kind of %2; nothing was set</source>
        <translation>Le stock de %1 n’a aucune sorte de %2; rien n’a été fixé</translation>
    </message>
    <message>
        <source>%1 is in the stock of %2 %3 times, so it is not clear which to change; &apos;ombrix-cli check&apos; lists the rows</source>
        <translation>%1 figure %3 fois dans le stock de %2, on ne sait donc pas laquelle changer; « ombrix-cli check » énumère les rangées</translation>
    </message>
    <message>
        <source>The wanted count (%1) is below the minimum (%2): a purchase brings the kind up to the wanted count, so it must be at least the minimum</source>
        <translation>Le nombre voulu (%1) est sous le minimum (%2)&#xa0;: un achat porte la sorte au nombre voulu, qui doit donc être au moins le minimum</translation>
    </message>
    <message>
        <source>no levels</source>
        <translation>aucun niveau</translation>
    </message>
    <message>
        <source>minimum %1, wanted %2</source>
        <translation>minimum %1, voulu %2</translation>
    </message>
    <message>
        <source>A level is a count from 0: the minimum is %1 and the wanted count %2</source>
        <translation>Un niveau est un nombre à partir de 0&#xa0;: le minimum est %1 et le nombre voulu %2</translation>
    </message>
</context>
<context>
    <name>UseConfirmation</name>
    <message>
        <source>&amp;Note (purpose or recipient), if any:</source>
        <translation>&amp;Note (objet ou destinataire), s’il y a lieu&#xa0;:</translation>
    </message>
    <message>
        <source>note</source>
        <translation>note</translation>
    </message>
</context>
<context>
    <name>chooser</name>
    <message>
        <source>&apos;ombrix-start&apos; creates the default database with a small sample inventory and starts Ombrix, </source>
        <translation>« ombrix-start » crée la base de données par défaut avec un petit inventaire d’exemple et démarre Ombrix, </translation>
    </message>
    <message>
        <source>no alias %1 is defined, neither in %2 nor in the system&apos;s configuration; %3%4 creates a database with it, &apos;ombrix-cli alias %1 --sqlite FILE&apos; names a database that exists</source>
        <translation>aucun alias %1 n’est défini, ni dans %2 ni dans la configuration du système; %3%4 crée une base de données avec cet alias, « ombrix-cli alias %1 --sqlite FICHIER » nomme une base de données qui existe</translation>
    </message>
</context>
<context>
    <name>chooser::BatchDialog</name>
    <message>
        <source>Batch of letters: %1</source>
        <translation>Lot de lettres&#xa0;: %1</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Destination</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>Poids</translation>
    </message>
    <message>
        <source>Oversize</source>
        <translation>Surdimensionnée</translation>
    </message>
    <message>
        <source>Booklet</source>
        <translation>Carnet</translation>
    </message>
    <message>
        <source>Nonmachinable</source>
        <translation>Non mécanisable</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Montant</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Letters</source>
        <translation>Lettres</translation>
    </message>
    <message>
        <source>&amp;Letters (a destination and weight, or an amount):</source>
        <translation>&amp;Lettres (une destination et un poids, ou un montant)&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Add letter</source>
        <translation>&amp;Ajouter une lettre</translation>
    </message>
    <message>
        <source>&amp;Remove letter</source>
        <translation>&amp;Retirer la lettre</translation>
    </message>
    <message>
        <source>At &amp;most, stamps a letter:</source>
        <translation>A&amp;u plus, timbres par lettre&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Spend marked stamps first</source>
        <translation>Utiliser d’abord les timbres &amp;marqués</translation>
    </message>
    <message>
        <source>&amp;Plan</source>
        <translation>&amp;Planifier</translation>
    </message>
    <message>
        <source>&amp;Take it off the stock</source>
        <translation>Re&amp;tirer du stock</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>Plan</translation>
    </message>
    <message>
        <source>The batch lists no letters: add one first.</source>
        <translation>Le lot ne liste aucune lettre&#xa0;: ajoutez-en une d’abord.</translation>
    </message>
    <message>
        <source>Take the stamps of %1 off the stock of %2?</source>
        <translation>Retirer les timbres de %1 du stock de %2?</translation>
    </message>
    <message>
        <source>%1 stay unpaid.</source>
        <translation>%1 restent non affranchies.</translation>
    </message>
    <message>
        <source>Took the stamps of %1 off the stock; Undo use (Ctrl+Z) in the main window puts the whole batch back.</source>
        <translation>Les timbres de %1 ont été retirés du stock; Annuler l’utilisation (Ctrl+Z) dans la fenêtre principale remet le lot entier.</translation>
    </message>
    <message>
        <source>&amp;Open file…</source>
        <translation>&amp;Ouvrir un fichier…</translation>
    </message>
    <message>
        <source>Open a batch of letters</source>
        <translation>Ouvrir un lot de lettres</translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>Fichiers CSV (*.csv);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>chooser::LetterDialog</name>
    <message>
        <source>the shipped postage rates are refused: %1</source>
        <translation>les tarifs postaux fournis sont refusés&#xa0;: %1</translation>
    </message>
    <message>
        <source>No postage: %1.</source>
        <translation>Aucun affranchissement&#xa0;: %1.</translation>
    </message>
    <message>
        <source>Postage %1 for %2 of %3 from %4 to %5 on %6</source>
        <translation>Affranchissement de %1 pour %2 de %3, origine&#xa0;: %4, destination&#xa0;: %5, le %6</translation>
    </message>
    <message>
        <source>Note: %1</source>
        <translation>Note&#xa0;: %1</translation>
    </message>
    <message>
        <source>Rate used: %1</source>
        <translation>Tarif utilisé&#xa0;: %1</translation>
    </message>
    <message>
        <source>Letter</source>
        <translation>Lettre</translation>
    </message>
    <message>
        <source>posted in</source>
        <translation>posté au</translation>
    </message>
    <message>
        <source>to</source>
        <translation>à</translation>
    </message>
    <message>
        <source>Canada, USA, or another country&apos;s name for the international rates</source>
        <translation>Canada, USA, ou le nom d’un autre pays pour les tarifs internationaux</translation>
    </message>
    <message>
        <source>weight</source>
        <translation>poids</translation>
    </message>
    <message>
        <source>the letter&apos;s weight in the unit below</source>
        <translation>le poids de la lettre dans l’unité ci-dessous</translation>
    </message>
    <message>
        <source>unit</source>
        <translation>unité</translation>
    </message>
    <message>
        <source>grams or ounces</source>
        <translation>grammes ou onces</translation>
    </message>
    <message>
        <source>standard</source>
        <translation>standard</translation>
    </message>
    <message>
        <source>oversize</source>
        <translation>surdimensionnée</translation>
    </message>
    <message>
        <source>size</source>
        <translation>format</translation>
    </message>
    <message>
        <source>standard, or oversize for a letter larger than the standard size</source>
        <translation>standard, ou surdimensionnée pour une lettre plus grande que le format standard</translation>
    </message>
    <message>
        <source>&amp;nonmachinable (the surcharge for a letter the machines cannot take)</source>
        <translation>&amp;non mécanisable (le supplément pour une lettre que les machines ne peuvent traiter)</translation>
    </message>
    <message>
        <source>nonmachinable</source>
        <translation>non mécanisable</translation>
    </message>
    <message>
        <source>adds the nonmachinable surcharge to a letter posted in the USA</source>
        <translation>ajoute le supplément pour envoi non mécanisable à une lettre postée aux États-Unis</translation>
    </message>
    <message>
        <source>paid from a &amp;booklet, coil or pane (the P stamp&apos;s rate)</source>
        <translation>&amp;carnet, rouleau ou feuillet (tarif du timbre PERMANENT)</translation>
    </message>
    <message>
        <source>booklet, coil or pane rate</source>
        <translation>tarif en carnet, rouleau ou feuillet</translation>
    </message>
    <message>
        <source>for a standard letter within Canada: the booklet, coil or pane rate, or when not checked the single-item rate</source>
        <translation>pour une lettre standard au Canada&#xa0;: le tarif en carnet, rouleau ou feuillet ou, si la case n’est pas cochée, le tarif à l’unité</translation>
    </message>
    <message>
        <source>the letter&apos;s postage</source>
        <translation>l’affranchissement de la lettre</translation>
    </message>
    <message>
        <source>puts the postage into postage needed</source>
        <translation>met le prix dans l’affranchissement</translation>
    </message>
    <message>
        <source>from</source>
        <translation>de</translation>
    </message>
    <message>
        <source>&amp;to</source>
        <translation>&amp;à</translation>
    </message>
    <message>
        <source>&amp;weight</source>
        <translation>&amp;poids</translation>
    </message>
    <message>
        <source>&amp;unit</source>
        <translation>&amp;unité</translation>
    </message>
    <message>
        <source>si&amp;ze</source>
        <translation>&amp;format</translation>
    </message>
</context>
<context>
    <name>chooser::LevelsDialog</name>
    <message>
        <source>Stock levels</source>
        <translation>Niveaux du stock</translation>
    </message>
    <message>
        <source>%1 in %2: %3 on hand</source>
        <translation>%1 dans %2&#xa0;: %3 en main</translation>
    </message>
    <message>
        <source>minimum</source>
        <translation>minimum</translation>
    </message>
    <message>
        <source>wanted</source>
        <translation>voulu</translation>
    </message>
    <message>
        <source>&amp;Minimum (buy below it):</source>
        <translation>&amp;Minimum (racheter sous ce nombre)&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;Wanted (buy up to it):</source>
        <translation>Nombre &amp;voulu (acheter jusqu’à ce nombre)&#xa0;:</translation>
    </message>
    <message>
        <source>&amp;No levels</source>
        <translation>&amp;Aucun niveau</translation>
    </message>
    <message>
        <source>Shopping list</source>
        <translation>Liste d’achats</translation>
    </message>
    <message>
        <source>shopping list</source>
        <translation>liste d’achats</translation>
    </message>
    <message>
        <source>Below its minimum: %1 on hand, minimum %2, wanted %3</source>
        <translation>Sous son minimum&#xa0;: %1 en main, minimum %2, voulu %3</translation>
    </message>
    <message>
        <source>below its minimum of %1</source>
        <translation>sous son minimum de %1</translation>
    </message>
    <message>
        <source>%1 has no kinds to set levels for</source>
        <translation>%1 n’a aucune sorte dont fixer les niveaux</translation>
    </message>
    <message>
        <source>The current kind has no denomination</source>
        <translation>La sorte courante n’a pas de valeur</translation>
    </message>
</context>
<context>
    <name>chooser::ShoppingListDialog</name>
    <message>
        <source>C&amp;opy</source>
        <translation>C&amp;opier</translation>
    </message>
    <message>
        <source>&amp;Print…</source>
        <translation>&amp;Imprimer…</translation>
    </message>
    <message>
        <source>Print the shopping list</source>
        <translation>Imprimer la liste d’achats</translation>
    </message>
</context>
<context>
    <name>chooser::tfmHistory</name>
    <message>
        <source>History of uses</source>
        <translation>Historique des utilisations</translation>
    </message>
    <message>
        <source>&amp;Year:</source>
        <translation>&amp;Année&#xa0;:</translation>
    </message>
    <message>
        <source>year</source>
        <translation>année</translation>
    </message>
    <message>
        <source>C&amp;lass:</source>
        <translation>Caté&amp;gorie&#xa0;:</translation>
    </message>
    <message>
        <source>class</source>
        <translation>catégorie</translation>
    </message>
    <message>
        <source>uses</source>
        <translation>utilisations</translation>
    </message>
    <message>
        <source>Date and time</source>
        <translation>Date et heure</translation>
    </message>
    <message>
        <source>Class</source>
        <translation>Catégorie</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Montant</translation>
    </message>
    <message>
        <source>Stamps</source>
        <translation>Timbres</translation>
    </message>
    <message>
        <source>Face value</source>
        <translation>Valeur faciale</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Undone</source>
        <translation>Annulée</translation>
    </message>
    <message>
        <source>&amp;Undo use</source>
        <translation>Annuler l’&amp;utilisation</translation>
    </message>
    <message>
        <source>&amp;Export CSV…</source>
        <translation>&amp;Exporter en CSV…</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>All years</source>
        <translation>Toutes les années</translation>
    </message>
    <message>
        <source>All classes</source>
        <translation>Toutes les catégories</translation>
    </message>
    <message>
        <source>undone</source>
        <translation>annulée</translation>
    </message>
    <message>
        <source>1 use</source>
        <translation>1 utilisation</translation>
    </message>
    <message>
        <source>%1 uses</source>
        <translation>%1 utilisations</translation>
    </message>
    <message>
        <source>Put back %1 (%2)?</source>
        <translation>Remettre %1 (%2)?</translation>
    </message>
    <message>
        <source>Cannot undo that use: it is no longer the latest one; nothing changed</source>
        <translation>Impossible d’annuler cette utilisation&#xa0;: ce n’est plus la dernière; rien n’a changé</translation>
    </message>
    <message>
        <source>Export the uses shown</source>
        <translation>Exporter les utilisations affichées</translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>Fichiers CSV (*.csv);;Tous les fichiers (*)</translation>
    </message>
</context>
<context>
    <name>chooser::tfmOmbrix</name>
    <message>
        <source>Cannot reach the stamp database on %1 (%2). Ombrix tries again at the next action.</source>
        <translation>Impossible de joindre la base de données des timbres sur %1 (%2). Ombrix réessaie à la prochaine action.</translation>
    </message>
    <message>
        <source>on hand</source>
        <translation>en main</translation>
    </message>
    <message>
        <source>Undo use</source>
        <translation>Annuler l’utilisation</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manuel</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>A&amp;rrêter</translation>
    </message>
    <message>
        <source>Search stopped: the lines are those found before it stopped</source>
        <translation>Recherche arrêtée&#xa0;: les lignes sont celles trouvées avant l’arrêt</translation>
    </message>
    <message>
        <source>Used %1 (%2). Undo: %3</source>
        <translation>Utilisé&#xa0;: %1 (%2). Annuler&#xa0;: %3</translation>
    </message>
    <message>
        <source>Put back %1 (%2)?</source>
        <translation>Remettre %1 (%2)?</translation>
    </message>
    <message>
        <source>&amp;Use</source>
        <translation>&amp;Utiliser</translation>
    </message>
    <message>
        <source>Undo delete</source>
        <translation>Annuler la suppression</translation>
    </message>
    <message>
        <source>&amp;Spend first</source>
        <translation>É&amp;couler d’abord</translation>
    </message>
    <message>
        <source>Spend first: a search with spend first checked takes these stamps before others (Ctrl+M)</source>
        <translation>À écouler d’abord : une recherche avec « écouler d’abord » coché prend ces timbres avant les autres (Ctrl+M)</translation>
    </message>
    <message>
        <source>&amp;Batch…</source>
        <translation>&amp;Lot…</translation>
    </message>
    <message>
        <source>spend first</source>
        <translation>écouler d’abord</translation>
    </message>
</context>
<context>
    <name>inventory</name>
    <message>
        <source>line 1: the file is separated by semicolons, not commas (its header is %1); save it again as CSV separated by commas, with . as the decimal mark</source>
        <translation>ligne 1&#xa0;: le fichier est séparé par des points-virgules, et non des virgules (son en-tête est %1); enregistrez-le de nouveau en CSV séparé par des virgules, avec le point comme marque décimale</translation>
    </message>
    <message>
        <source>The stock of %1 has a kind of %2 already, and an import adds kinds: change its count in the grid instead, or give --replace to replace the whole stock by the file (export it first, edit the count there and import it with --replace)</source>
        <translation>Le stock de %1 a déjà une sorte de %2, et une importation ajoute des sortes&#xa0;: changez plutôt son nombre dans la grille, ou donnez --replace pour remplacer tout le stock par le fichier (exportez-le d’abord, modifiez-y le nombre et importez-le avec --replace)</translation>
    </message>
</context>
<context>
    <name>myutils</name>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
</context>
<context>
    <name>ombrix</name>
    <message>
        <source>Usage: ombrix [--help | --version]

Ombrix, the stamp chooser: keeps a household&apos;s stock of postage stamps and
searches it for the stamps that pay a letter&apos;s postage. It opens the
database that the alias Household names (&apos;ombrix-cli init&apos; creates both).

  --help     print this and end
  --version  print the version and end
</source>
        <translation>Usage&#xa0;: ombrix [--help | --version]

Ombrix, le choix des timbres&#xa0;: tient le stock de timbres-poste d’un ménage et y
cherche les timbres qui paient l’affranchissement d’une lettre. Il ouvre la
base de données que nomme l’alias Household (« ombrix-cli init » crée les deux).

  --help     affiche ce texte et termine
  --version  affiche la version et termine
</translation>
    </message>
</context>
<context>
    <name>ombrix-cli</name>
    <message>
        <source>cannot write the standard output: %1</source>
        <translation>impossible d’écrire sur la sortie standard&#xa0;: %1</translation>
    </message>
    <message>
        <source>Line %1 pays %2 for %3, %4 more. %5</source>
        <translation>La ligne %1 paie %2 pour %3, soit %4 de plus. %5</translation>
    </message>
    <message>
        <source> [y/N] </source>
        <translation> [o/N] </translation>
    </message>
    <message>
        <source>y</source>
        <translation>o</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>oui</translation>
    </message>
    <message>
        <source>no count</source>
        <translation>aucun nombre</translation>
    </message>
    <message>
        <source>%1 on hand</source>
        <translation>%1 en main</translation>
    </message>
    <message>
        <source>%1, %2 after</source>
        <translation>%1, %2 après</translation>
    </message>
    <message>
        <source>the comment &quot;%1&quot; added</source>
        <translation>le commentaire « %1 » ajouté</translation>
    </message>
    <message>
        <source>the comment &quot;%1&quot; removed</source>
        <translation>le commentaire « %1 » retiré</translation>
    </message>
    <message>
        <source>the comment &quot;%1&quot; becomes &quot;%2&quot;</source>
        <translation>le commentaire « %1 » devient « %2 »</translation>
    </message>
    <message>
        <source>%1: %2, removed</source>
        <translation>%1&#xa0;: %2, retirée</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message>
        <source>%1: new, %2</source>
        <translation>%1&#xa0;: nouvelle, %2</translation>
    </message>
    <message>
        <source>%1: new, %2, the comment &quot;%3&quot;</source>
        <translation>%1&#xa0;: nouvelle, %2, le commentaire « %3 »</translation>
    </message>
    <message>
        <source>Dry run: nothing was changed.</source>
        <translation>Essai à blanc&#xa0;: rien n’a été changé.</translation>
    </message>
    <message>
        <source>Used</source>
        <translation>Utilisé</translation>
    </message>
    <message>
        <source>Class</source>
        <translation>Catégorie</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Montant</translation>
    </message>
    <message>
        <source>Stamps</source>
        <translation>Timbres</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>No stamps were used in %1.</source>
        <translation>Aucun timbre n’a été utilisé en %1.</translation>
    </message>
    <message>
        <source>No stamps of %1 have been used.</source>
        <translation>Aucun timbre de %1 n’a été utilisé.</translation>
    </message>
    <message>
        <source>No stamps of %1 were used in %2.</source>
        <translation>Aucun timbre de %1 n’a été utilisé en %2.</translation>
    </message>
    <message>
        <source>Would import %1.</source>
        <translation>Importerait %1.</translation>
    </message>
    <message>
        <source>Undo could no longer put back the uses made before it.</source>
        <translation>L’annulation ne pourrait plus remettre les utilisations faites avant elle.</translation>
    </message>
    <message>
        <source>Would use %1</source>
        <translation>Utiliserait&#xa0;: %1</translation>
    </message>
    <message>
        <source>Nothing was used.</source>
        <translation>Rien n’a été utilisé.</translation>
    </message>
    <message>
        <source>Would put back %1</source>
        <translation>Remettrait&#xa0;: %1</translation>
    </message>
    <message>
        <source>[%1] %2</source>
        <translation>[%1] %2</translation>
    </message>
    <message>
        <source>No stamps have been used yet.</source>
        <translation>Aucun timbre n’a encore été utilisé.</translation>
    </message>
    <message>
        <source>ombrix-cli: %1
</source>
        <translation>ombrix-cli&#xa0;: %1
</translation>
    </message>
    <message>
        <source>Usage: ombrix-cli </source>
        <translation>Usage&#xa0;: ombrix-cli </translation>
    </message>
    <message>
        <source>   or: ombrix-cli </source>
        <translation>    ou&#xa0;: ombrix-cli </translation>
    </message>
    <message>
        <source>%1: missing argument</source>
        <translation>%1&#xa0;: argument manquant</translation>
    </message>
    <message>
        <source>%1: unexpected argument &apos;%2&apos;</source>
        <translation>%1&#xa0;: argument inattendu « %2 »</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; is not an amount</source>
        <translation>%1&#xa0;: « %2 » n’est pas un montant</translation>
    </message>
    <message>
        <source>%1: the amount must be from 0.01 to 100.00, not &apos;%2&apos;</source>
        <translation>%1&#xa0;: le montant doit être de 0,01 à 100,00, et non « %2 »</translation>
    </message>
    <message>
        <source>%1: the country must be Canada or USA, not &apos;%2&apos;</source>
        <translation>%1&#xa0;: le pays doit être Canada ou USA, et non « %2 »</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; is not a usable alias name</source>
        <translation>%1&#xa0;: « %2 » n’est pas un nom d’alias utilisable</translation>
    </message>
    <message>
        <source>ombrix-cli: warning: %1
</source>
        <translation>ombrix-cli&#xa0;: avertissement&#xa0;: %1
</translation>
    </message>
    <message>
        <source>the alias &apos;%1&apos; is already defined; give --force to replace it</source>
        <translation>l’alias « %1 » est déjà défini; donnez --force pour le remplacer</translation>
    </message>
    <message>
        <source>Created the table Stamps%1 in %2.
The alias %3 now names it (%4).
</source>
        <translation>Table Stamps%1 créée dans %2.
L’alias %3 la nomme maintenant (%4).
</translation>
    </message>
    <message>
        <source> with %1 sample stamp kinds</source>
        <translation> avec %1 sortes de timbres d’exemple</translation>
    </message>
    <message>
        <source>init: --force and --if-missing exclude each other</source>
        <translation>init&#xa0;: --force et --if-missing s’excluent</translation>
    </message>
    <message>
        <source>%1 cannot be made: the folder %2 does not exist</source>
        <translation>%1 ne peut être créé&#xa0;: le dossier %2 n’existe pas</translation>
    </message>
    <message>
        <source>The alias %1 now names the existing database %2 (%3).
</source>
        <translation>L’alias %1 nomme maintenant la base de données existante %2 (%3).
</translation>
    </message>
    <message>
        <source>%1 already exists; give --force to replace it</source>
        <translation>%1 existe déjà; donnez --force pour le remplacer</translation>
    </message>
    <message>
        <source>cannot remove %1</source>
        <translation>impossible de supprimer %1</translation>
    </message>
    <message>
        <source>Created %1 with the table Stamps%2.
The alias %3 now names it (%4).
</source>
        <translation>%1 créée avec la table Stamps%2.
L’alias %3 la nomme maintenant (%4).
</translation>
    </message>
    <message>
        <source>alias: give either --sqlite FILE or --postgresql CONNINFO</source>
        <translation>alias&#xa0;: donnez soit --sqlite FICHIER, soit --postgresql CONNINFO</translation>
    </message>
    <message>
        <source>The alias %1 now names %2 (%3).
</source>
        <translation>L’alias %1 nomme maintenant %2 (%3).
</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>impossible de lire %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Imported %1 row%2.
</source>
        <translation>Importé&#xa0;: %1 rangée%2.
</translation>
    </message>
    <message>
        <source>No problems found.
</source>
        <translation>Aucun problème trouvé.
</translation>
    </message>
    <message>
        <source>%1: --on takes a day as YYYY-MM-DD, not &apos;%2&apos;</source>
        <translation>%1&#xa0;: --on prend un jour sous la forme AAAA-MM-JJ, et non « %2 »</translation>
    </message>
    <message>
        <source>; source: </source>
        <translation>; source&#xa0;: </translation>
    </message>
    <message>
        <source>Service</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>Band</source>
        <translation>Tranche</translation>
    </message>
    <message>
        <source>Price</source>
        <translation>Prix</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Du</translation>
    </message>
    <message>
        <source>Until</source>
        <translation>Au</translation>
    </message>
    <message>
        <source>until further notice</source>
        <translation>jusqu’à nouvel ordre</translation>
    </message>
    <message>
        <source>%1: --from %2 and --country %3 differ</source>
        <translation>%1&#xa0;: --from %2 et --country %3 diffèrent</translation>
    </message>
    <message>
        <source>%1: letters are posted in Canada or USA, not &apos;%2&apos;</source>
        <translation>%1&#xa0;: les lettres sont postées au Canada ou aux USA, et non « %2 »</translation>
    </message>
    <message>
        <source>%1: --to names the country the letter goes to</source>
        <translation>%1&#xa0;: --to nomme le pays où va la lettre</translation>
    </message>
    <message>
        <source>%1: --weight %2: %3</source>
        <translation>%1&#xa0;: --weight %2&#xa0;: %3</translation>
    </message>
    <message>
        <source>Postage %1 for %2 of %3 from %4 to %5 on %6, by %7
</source>
        <translation>Affranchissement de %1 pour %2 de %3, origine&#xa0;: %4, destination&#xa0;: %5, le %6, par %7
</translation>
    </message>
    <message>
        <source> and </source>
        <translation> et </translation>
    </message>
    <message>
        <source>%1: give AMOUNT or the letter&apos;s --to and --weight, not both</source>
        <translation>%1&#xa0;: donnez MONTANT ou les --to et --weight de la lettre, pas les deux</translation>
    </message>
    <message>
        <source>cannot write the lines: %1</source>
        <translation>impossible d’écrire les lignes&#xa0;: %1</translation>
    </message>
    <message>
        <source>Nothing to use: the search for %1 lists &quot;(need more stamps)&quot;</source>
        <translation>Rien à utiliser&#xa0;: la recherche de %1 affiche « (il faut plus de timbres) »</translation>
    </message>
    <message>
        <source>Used %1
</source>
        <translation>Utilisé&#xa0;: %1
</translation>
    </message>
    <message>
        <source>Put back %1
</source>
        <translation>Remis&#xa0;: %1
</translation>
    </message>
    <message>
        <source>history: --year takes a year such as 2026, not &apos;%1&apos;</source>
        <translation>history&#xa0;: --year prend une année comme 2026, et non « %1 »</translation>
    </message>
    <message>
        <source>history: unexpected argument &apos;%1&apos;</source>
        <translation>history&#xa0;: argument inattendu « %1 »</translation>
    </message>
    <message>
        <source>report: --year YEAR is missing</source>
        <translation>report&#xa0;: --year ANNÉE manque</translation>
    </message>
    <message>
        <source>report: --year takes a year such as 2026, not &apos;%1&apos;</source>
        <translation>report&#xa0;: --year prend une année comme 2026, et non « %1 »</translation>
    </message>
    <message>
        <source>report: --%1 and --%2 name the same file</source>
        <translation>report&#xa0;: --%1 et --%2 nomment le même fichier</translation>
    </message>
    <message>
        <source>levels: --%1 takes a whole number from 0, not &apos;%2&apos;</source>
        <translation>levels&#xa0;: --%1 prend un nombre entier à partir de 0, et non « %2 »</translation>
    </message>
    <message>
        <source>levels: give the DENOMINATION of the kind to set</source>
        <translation>levels&#xa0;: donnez la VALEUR de la sorte à fixer</translation>
    </message>
    <message>
        <source>levels: give --min N and --wanted M, or --clear, for the kind</source>
        <translation>levels&#xa0;: donnez --min N et --wanted M, ou --clear, pour la sorte</translation>
    </message>
    <message>
        <source>levels: --clear does not go with --min or --wanted</source>
        <translation>levels&#xa0;: --clear ne va pas avec --min ni --wanted</translation>
    </message>
    <message>
        <source>levels: give both --min N and --wanted M</source>
        <translation>levels&#xa0;: donnez à la fois --min N et --wanted M</translation>
    </message>
    <message>
        <source>%1 has no kinds.
</source>
        <translation>%1 n’a aucune sorte.
</translation>
    </message>
    <message>
        <source>  %1: %2 on hand, %3%4
</source>
        <translation>  %1&#xa0;: %2 en main, %3%4
</translation>
    </message>
    <message>
        <source>, below its minimum</source>
        <translation>, sous son minimum</translation>
    </message>
    <message>
        <source>levels: &apos;%1&apos; is neither a denomination nor a rate stamp of %2</source>
        <translation>levels&#xa0;: « %1 » n’est ni une valeur ni un timbre à tarif de %2</translation>
    </message>
    <message>
        <source>levels: </source>
        <translation>levels&#xa0;: </translation>
    </message>
    <message>
        <source>The stock of %1 has no %2 stamps; nothing was set</source>
        <translation>Le stock de %1 n’a aucun timbre %2; rien n’a été fixé</translation>
    </message>
    <message>
        <source>%1 in %2 has no levels now.
</source>
        <translation>%1 dans %2 n’a maintenant aucun niveau.
</translation>
    </message>
    <message>
        <source>Levels of %1 in %2: %3%4.
</source>
        <translation>Niveaux de %1 dans %2&#xa0;: %3%4.
</translation>
    </message>
    <message>
        <source>, below its minimum now</source>
        <translation>, maintenant sous son minimum</translation>
    </message>
    <message>
        <source>rates list: --country takes Canada or USA, not &apos;%1&apos;</source>
        <translation>rates list&#xa0;: --country prend Canada ou USA, et non « %1 »</translation>
    </message>
    <message>
        <source>Sources:
</source>
        <translation>Sources&#xa0;:
</translation>
    </message>
    <message>
        <source>  %1, %2, from %3: %4
</source>
        <translation>  %1, %2, du %3&#xa0;: %4
</translation>
    </message>
    <message>
        <source>No postage rates are in force on %1.
</source>
        <translation>Aucun tarif postal n’est en vigueur le %1.
</translation>
    </message>
    <message>
        <source>%1 is refused, nothing was imported:
%2</source>
        <translation>%1 est refusé, rien n’a été importé&#xa0;:
%2</translation>
    </message>
    <message>
        <source>%1 holds no rate rows</source>
        <translation>%1 ne contient aucune rangée de tarif</translation>
    </message>
    <message>
        <source>Note: %1
</source>
        <translation>Note&#xa0;: %1
</translation>
    </message>
    <message>
        <source>Imported %1.
</source>
        <translation>Importé&#xa0;: %1.
</translation>
    </message>
    <message>
        <source>Imported %1; %2 already kept.
</source>
        <translation>Importé&#xa0;: %1; %2 déjà gardée(s).
</translation>
    </message>
    <message>
        <source>rates: give list, import or export</source>
        <translation>rates&#xa0;: donnez list, import ou export</translation>
    </message>
    <message>
        <source>rates: unknown &apos;%1&apos;; give list, import or export</source>
        <translation>rates&#xa0;: « %1 » inconnu; donnez list, import ou export</translation>
    </message>
    <message>
        <source>Postage %1 for %2 of %3 from %4 to %5 on %6
</source>
        <translation>Affranchissement de %1 pour %2 de %3, origine&#xa0;: %4, destination&#xa0;: %5, le %6
</translation>
    </message>
    <message>
        <source>Rate used: %1
</source>
        <translation>Tarif utilisé&#xa0;: %1
</translation>
    </message>
    <message>
        <source>ombrix-cli: unknown command &apos;%1&apos;
Try &apos;ombrix-cli --help&apos;.
</source>
        <translation>ombrix-cli&#xa0;: commande « %1 » inconnue
Essayez « ombrix-cli --help ».
</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>commande « %1 » inconnue</translation>
    </message>
    <message>
        <source>%1 is not a SQLite database; --force replaces a database file only</source>
        <translation>%1 n’est pas une base de données SQLite; --force ne remplace qu’un fichier de base de données</translation>
    </message>
    <message>
        <source>%1 is not a stamp database (it has no table Stamps with its columns); --force replaces only a database that init made</source>
        <translation>%1 n’est pas une base de timbres (elle n’a pas de table Stamps avec ses colonnes); --force ne remplace qu’une base créée par init</translation>
    </message>
    <message>
        <source> and %1 sample stamp kinds</source>
        <translation> et %1 sortes de timbres d’exemple</translation>
    </message>
    <message>
        <source>%1: --weight gives the letter&apos;s weight with its unit, as 45g or 1.5oz</source>
        <translation>%1&#xa0;: --weight donne le poids de la lettre avec son unité, comme 45g ou 1.5oz</translation>
    </message>
    <message>
        <source>use: --line takes the number of a listed line, from 1, not &apos;%1&apos;</source>
        <translation>use&#xa0;: --line prend le numéro d’une ligne affichée, à partir de 1, et non « %1 »</translation>
    </message>
    <message>
        <source>use: --line %1 is beyond the %2 listed</source>
        <translation>use&#xa0;: --line %1 dépasse les %2 affichées</translation>
    </message>
    <message>
        <source>The stock of %1 keeps %2 stamps in %3 rows, so it is not clear which to change; &apos;ombrix-cli check&apos; lists the rows</source>
        <translation>Le stock de %1 garde les timbres %2 dans %3 rangées, on ne sait donc pas laquelle changer; « ombrix-cli check » énumère les rangées</translation>
    </message>
    <message>
        <source>ombrix-cli: %1
Try &apos;ombrix-cli --help&apos;.
</source>
        <translation>ombrix-cli&#xa0;: %1
Essayez « ombrix-cli --help ».
</translation>
    </message>
    <message>
        <source>batch: --at-most takes the most stamps a letter may carry, from 1, not &apos;%1&apos;</source>
        <translation>batch&#xa0;: --at-most prend le plus de timbres qu’une lettre peut porter, à partir de 1, pas &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Would take the stamps of %1 off the stock</source>
        <translation>Retirerait du stock les timbres de %1</translation>
    </message>
    <message>
        <source>Take the stamps of the %1 paid off the stock, and leave %2?</source>
        <translation>Retirer du stock les timbres des %1 affranchies, et laisser %2?</translation>
    </message>
    <message>
        <source>Nothing was taken.</source>
        <translation>Rien n’a été retiré.</translation>
    </message>
    <message>
        <source>Took the stamps of %1 off the stock; &apos;ombrix-cli undo&apos; puts the whole batch back
</source>
        <translation>Les timbres de %1 ont été retirés du stock; « ombrix-cli undo » remet le lot entier
</translation>
    </message>
    <message>
        <source>Pay a batch of letters together from the class&apos;s stock (default
Canada, not deductible). FILE.csv has a header and a line per letter,
with columns among To, Weight, Size, Booklet, Nonmachinable (a letter,
as postage takes it), Amount (the postage itself, in place of a
letter), Count (1 to 10,000) and Note. Prints the plan: each line&apos;s
postage and the stamps on its letters, the total stamps, overpayment
and marked stamps, and whether it is proven optimal; then takes it off
the stock in one transaction, a use per line with its note, which one
undo puts back whole. The plan pays as many letters as the stock can,
with the least overpayment, then (with --spend-first) the most stamps
marked to be spent first, then the fewest stamps, at most N on a
letter (default the household&apos;s cap, or 10). Letters left unpaid are
named with what to buy for them; at a terminal a plan that leaves some
asks first (--yes takes it without asking). --dry-run shows what
taking it would change, and changes nothing.</source>
        <translation>Affranchit ensemble un lot de lettres avec le stock de la catégorie
(Canada, non déductible par défaut). FILE.csv a un en-tête et une ligne
par lettre, avec des colonnes parmi To, Weight, Size, Booklet,
Nonmachinable (une lettre, comme postage la prend), Amount
(l’affranchissement lui-même, au lieu d’une lettre), Count (1 à 10&#xa0;000)
et Note. Affiche le plan&#xa0;: l’affranchissement de chaque ligne et les
timbres de ses lettres, le total des timbres, le surplus et les timbres
marqués, et s’il est prouvé optimal; puis le retire du stock en une
transaction, une utilisation par ligne avec sa note, qu’une seule
annulation remet en entier. Le plan affranchit autant de lettres que le
stock le peut, avec le moindre surplus, puis (avec --spend-first) le
plus de timbres marqués à utiliser d’abord, puis le moins de timbres, au
plus N par lettre (par défaut le plafond du ménage, ou 10). Les lettres
non affranchies sont nommées avec ce qu’il faut acheter pour elles; dans
un terminal, un plan qui en laisse demande d’abord (--yes le prend sans
demander). --dry-run montre ce que le retrait changerait, et ne change
rien.</translation>
    </message>
    <message>
        <source>The postage one class (default Canada, not deductible) used in the
year, by month, with each use listed and its face value: as text on
standard output, or in the files given: the uses as CSV (a line per
use, with its month), the months&apos; totals as CSV, and a printable
PDF; an existing file is replaced only with --force.</source>
        <translation>L’affranchissement qu’une catégorie (Canada, non déductible par défaut)
a utilisé dans l’année, par mois, avec chaque utilisation et sa valeur
faciale : en texte sur la sortie standard, ou dans les fichiers donnés :
les utilisations en CSV (une ligne par utilisation, avec son mois), les
totaux des mois en CSV et un PDF imprimable; un fichier existant n’est
remplacé qu’avec --force.</translation>
    </message>
    <message>
        <source>List the class&apos;s kinds with their minimum and wanted counts.</source>
        <translation>Énumère les sortes de la catégorie avec leur minimum et leur nombre
voulu.</translation>
    </message>
    <message>
        <source>Set the minimum and the wanted count of the class&apos;s kind of
DENOMINATION (0.92, say, or a rate stamp&apos;s name such as P), or take
them away with --clear.</source>
        <translation>Fixe le minimum et le nombre voulu de la sorte de la catégorie de valeur
DENOMINATION (0.92, par exemple, ou le nom d’un timbre à tarif comme P),
ou les retire avec --clear.</translation>
    </message>
    <message>
        <source>Each kind of the class below its minimum: how many to buy to reach
its wanted count and their face value, and how many weeks the kind
lasts at the pace of the class&apos;s uses of the last 90 days.</source>
        <translation>Chaque sorte de la catégorie sous son minimum : combien en acheter pour
atteindre son nombre voulu et leur valeur faciale, et combien de
semaines la sorte dure au rythme des utilisations de la catégorie des
90 derniers jours.</translation>
    </message>
    <message>
        <source>%1 is the older name of %2, still taken.</source>
        <translation>%1 est l’ancien nom de %2, toujours accepté.</translation>
    </message>
    <message>
        <source>Exit codes: 0 success, 1 the work failed, 2 a wrong command line.</source>
        <translation>Codes de retour&#xa0;: 0 réussite, 1 le travail a échoué, 2 une ligne de commande erronée.</translation>
    </message>
    <message>
        <source>%1: unknown option &apos;%2&apos;</source>
        <translation>%1&#xa0;: option « %2 » inconnue</translation>
    </message>
    <message>
        <source>Usage: ombrix-cli COMMAND [OPTIONS]

Sets up and maintains the stamp database of the Ombrix stamp chooser and
runs its postage search without the window.

&apos;ombrix-cli COMMAND --help&apos; prints the usage of that command alone, and
&apos;ombrix-cli --version&apos; the version of the tool.

Commands:
</source>
        <translation>Usage&#xa0;: ombrix-cli COMMANDE [OPTIONS]

Crée et tient la base de données des timbres d’Ombrix, le choix des timbres,
et fait sa recherche d’affranchissement sans la fenêtre.

« ombrix-cli COMMANDE --help » affiche l’usage de cette seule commande, et
« ombrix-cli --version » la version de l’outil.

Commandes&#xa0;:
</translation>
    </message>
    <message>
        <source>COMMANDS</source>
        <translation>COMMANDES</translation>
    </message>
    <message>
        <source>ombrix-cli: %1
Try &apos;ombrix-cli %2 --help&apos;.
</source>
        <translation>ombrix-cli&#xa0;: %1
Essayez « ombrix-cli %2 --help ».
</translation>
    </message>
    <message>
        <source>The postage rates in force on the day (default today), of one posting
country (Canada or USA) or of both, as a table of service, band,
price and dates under the day the rates are known on (--sources adds
each row&apos;s source), then what the next known change does to the rate
stamps in stock.</source>
        <translation>Les tarifs postaux en vigueur le jour (aujourd’hui par défaut), d’un
pays d’expédition (Canada ou USA) ou des deux, en tableau de service,
tranche, prix et dates sous le jour auquel les tarifs sont connus
(--sources ajoute la source de chaque rangée), puis ce que le prochain
changement connu fait aux timbres à tarif en stock.</translation>
    </message>
    <message>
        <source>Add dated rate rows from a CSV file as rates export writes it, or
from the Canadian regulation&apos;s official consolidated XML; an open
row of the same band is closed on the day before the new one. A row
refused (by its line) leaves the rates as they were.</source>
        <translation>Ajoute des rangées de tarifs datées d’un fichier CSV tel que rates
export l’écrit, ou du XML officiel codifié du règlement canadien; une
rangée ouverte de la même tranche est fermée la veille de la nouvelle.
Une rangée refusée (par sa ligne) laisse les tarifs tels qu’ils étaient.</translation>
    </message>
    <message>
        <source>Write every rate row as CSV, to the file or to standard output.</source>
        <translation>Écrit toutes les rangées de tarifs en CSV, dans le fichier ou sur la
sortie standard.</translation>
    </message>
    <message>
        <source>The postage of a letter (an oversize one with --oversize) posted in
Canada (or the country of --from or --country) on the day (default
today) to Canada, USA or any other country, and the rates it takes
with their dates. WEIGHT has its unit: 45g, 30.1 g, 1.5oz.
A letter within Canada takes the booklet, coil or pane rate (the P
stamp&apos;s) unless --single-stamp asks for the single stamp&apos;s;
--nonmachinable adds the USA&apos;s surcharge. search and use take both.</source>
        <translation>L’affranchissement d’une lettre (surdimensionnée avec --oversize)
postée au Canada (ou dans le pays de --from ou de --country) le jour
(aujourd’hui par défaut) à destination du Canada, des USA ou de tout
autre pays, et les tarifs qu’elle prend avec leurs dates. WEIGHT a son
unité : 45g, 30.1 g, 1.5oz.
Une lettre au Canada prend le tarif en carnet, rouleau ou feuillet
(celui du timbre PERMANENT) à moins que --single-stamp demande celui du
timbre à l’unité; --nonmachinable ajoute le supplément des USA. search
et use prennent les deux.</translation>
    </message>
    <message>
        <source>Run the postage search for AMOUNT dollars (0.01 to 100) on the
class given (default Canada, not deductible) and print its lines,
rate stamps at their value on the day (default today).
--stats adds to standard error how many times each statement ran, and
the rows and statements of the copy of the class the search ran on.
--suggest adds, when the stock pays only by overpaying or not at
all, a line with the fewest stamps of the class&apos;s kinds to buy that
with the stock on hand pay AMOUNT exactly, on one letter (at most 10
stamps, or the cap), never of a kind marked spend first.
--at-most N lists only combinations of at most N stamps (1 to 99;
default the household&apos;s cap, see at-most); --spend-first puts the
kinds marked spend first before fewer stamps (see spend-first).
--numbered puts before each combination listed its number, [1], [2]...,
as use --line N counts them.</source>
        <translation>Fait la recherche d’affranchissement pour AMOUNT dollars (0,01 à 100)
dans la catégorie donnée (Canada, non déductible par défaut) et affiche
ses lignes, les timbres à tarif à leur valeur du jour (aujourd’hui par
défaut).
--stats ajoute sur la sortie d’erreur combien de fois chaque instruction
a été exécutée, et les rangées et instructions de la copie de la
catégorie sur laquelle la recherche a porté.
--suggest ajoute, quand le stock ne paie qu’en payant trop ou pas du
tout, une ligne avec le moins de timbres des sortes de la catégorie à
acheter qui, avec le stock en main, paient AMOUNT exactement, sur une
lettre (au plus 10 timbres, ou le plafond), jamais d’une sorte marquée
à écouler d’abord.
--at-most N n’affiche que les combinaisons d’au plus N timbres (1 à 99;
par défaut le plafond du ménage, voir at-most); --spend-first fait
passer les sortes marquées à écouler d’abord avant le moins de timbres
(voir spend-first).
--numbered met devant chaque combinaison affichée son numéro, [1], [2]...,
comme use --line N les compte.</translation>
    </message>
    <message>
        <source>The same for the postage of a letter posted in the class&apos;s country,
as postage gives it; its first line names the rates it used.</source>
        <translation>La même chose pour l’affranchissement d’une lettre postée dans le pays
de la catégorie, tel que postage le donne; sa première ligne nomme les
tarifs utilisés.</translation>
    </message>
    <message>
        <source>Run the quiet search for AMOUNT as search does and take the stamps of
its selected line (the last), or of the N-th line listed (from 1), off
the stock in one transaction; exit code 1 when there is nothing to use
or a kind no longer has enough on hand (then nothing changes).
--note keeps the use&apos;s purpose or recipient with it.
At a terminal, --line N of a line worth more than AMOUNT asks first;
--yes takes it without asking. --dry-run shows what the use would
change, and changes nothing. --at-most and --spend-first as search.</source>
        <translation>Fait la recherche silencieuse pour AMOUNT comme search et retire du
stock, en une seule transaction, les timbres de sa ligne choisie (la
dernière) ou de la N-ième ligne affichée (à partir de 1); code de retour
1 quand il n’y a rien à utiliser ou qu’une sorte n’a plus assez de
timbres en main (rien ne change alors).
--note garde avec l’utilisation son objet ou son destinataire.
Dans un terminal, --line N d’une ligne qui vaut plus que AMOUNT demande
d’abord; --yes la prend sans demander. --dry-run montre ce que
l’utilisation changerait, et ne change rien. --at-most et --spend-first
comme search.</translation>
    </message>
    <message>
        <source>The same for the postage of a letter, as search takes it.</source>
        <translation>La même chose pour l’affranchissement d’une lettre, tel que search le
prend.</translation>
    </message>
    <message>
        <source>Put back the stamps of the latest use not yet undone; --dry-run shows
what that would change, and changes nothing.</source>
        <translation>Remet les timbres de la dernière utilisation pas encore annulée;
--dry-run montre ce que cela changerait, et ne change rien.</translation>
    </message>
    <message>
        <source>One line per use, newest first: local date and time, class, amount,
the line, its note, and &quot;undone&quot; where it was undone; on a terminal
as a table whose columns line up. --year keeps the uses of a year, and
--country with --deductible those of a class (Canada when --country
is not given), as the History window&apos;s filters do. --csv writes them
as CSV, as the History window exports them, to standard output or to
FILE; an existing file is replaced only with --force.</source>
        <translation>Une ligne par utilisation, la plus récente d’abord : date et heure
locales, catégorie, montant, la ligne, sa note et « annulée » si elle a
été annulée; dans un terminal, en tableau aux colonnes alignées. --year
garde les utilisations d’une année, et --country avec --deductible
celles d’une catégorie (Canada sans --country), comme les filtres de la
fenêtre Historique. --csv les écrit en CSV, comme la fenêtre Historique
les exporte, sur la sortie standard ou dans FILE; un fichier existant
n’est remplacé qu’avec --force.</translation>
    </message>
    <message>
        <source>init: --sqlite (or --database) names a SQLite file; it does not go with --postgresql</source>
        <translation>init&#xa0;: --sqlite (ou --database) nomme un fichier SQLite; il ne va pas avec --postgresql</translation>
    </message>
    <message>
        <source>Create a SQLite database with the table Stamps and define the alias
(default alias Household, default file in the user&apos;s data folder).
--sample fills in a small Canadian and US stock; --force replaces an
existing stamp database (never another file or another program&apos;s
database) and alias definition; --if-missing does
nothing when the alias is defined already (by the user or the system),
and names the database file again when only the alias is missing.</source>
        <translation>Crée une base de données SQLite avec la table Stamps et définit l’alias
(alias Household par défaut, fichier par défaut dans le dossier de
données de l’utilisateur). --sample y met un petit stock canadien et
américain; --force remplace une base de timbres existante (jamais un
autre fichier ni la base d’un autre programme) et la définition de
l’alias; --if-missing ne fait rien quand l’alias est déjà défini (par
l’utilisateur ou le système), et nomme de nouveau le fichier de la base
quand seul l’alias manque.</translation>
    </message>
    <message>
        <source>Create the table Stamps in an existing PostgreSQL database and define
the alias. CONNINFO is libpq&apos;s: &quot;host=H port=P dbname=D user=U&quot;,
&quot;service=S&quot; or a postgresql:// URI, never with a password (libpq reads
that from ~/.pgpass, a service file or PGPASSWORD). --force replaces
the alias definition; a table Stamps that exists is never replaced.</source>
        <translation>Crée la table Stamps dans une base PostgreSQL existante et définit
l’alias. CONNINFO est celle de libpq : « host=H port=P dbname=D user=U »,
« service=S » ou une URI postgresql://, jamais avec un mot de passe (libpq
le lit dans ~/.pgpass, un fichier de service ou PGPASSWORD). --force
remplace la définition de l’alias; une table Stamps existante n’est
jamais remplacée.</translation>
    </message>
    <message>
        <source>Define or replace the alias NAME without creating anything.</source>
        <translation>Définit ou remplace l’alias NAME sans rien créer.</translation>
    </message>
    <message>
        <source>Add the rows of a CSV file (header naming columns among Country,
Deductible, Denomination, OnHand, TheComment) in one transaction;
--replace deletes every existing row first. A Denomination of P (Canada)
or Forever, Global Forever, Postcard, Additional Ounce, Two Ounce, Three
Ounce (USA) is a rate stamp, worth the rate in force on the day it is
used. --dry-run shows what the import would change, and changes nothing.</source>
        <translation>Ajoute les rangées d’un fichier CSV (en-tête nommant des colonnes parmi
Country, Deductible, Denomination, OnHand, TheComment) en une seule
transaction; --replace supprime d’abord toutes les rangées existantes.
Une Denomination P (Canada) ou Forever, Global Forever, Postcard,
Additional Ounce, Two Ounce, Three Ounce (USA) est un timbre à tarif, qui
vaut le tarif en vigueur le jour de son utilisation. --dry-run montre ce
que l’importation changerait, et ne change rien.</translation>
    </message>
    <message>
        <source>Write the whole table as CSV, to the file or to standard output;
an existing file is replaced only with --force.</source>
        <translation>Écrit toute la table en CSV, dans le fichier ou sur la sortie standard;
un fichier existant n’est remplacé qu’avec --force.</translation>
    </message>
    <message>
        <source>List what breaks the inventory&apos;s rules; exit code 1 when anything is found.</source>
        <translation>Énumère ce qui enfreint les règles de l’inventaire; code de retour 1
quand quelque chose est trouvé.</translation>
    </message>
    <message>
        <source>The stock of %1 has no kind of %2; nothing was marked</source>
        <translation>Le stock de %1 n’a pas de sorte de %2; rien n’a été marqué</translation>
    </message>
    <message>
        <source>%1 is in the stock of %2 %3 times, so it is not clear which to mark; &apos;ombrix-cli check&apos; lists the rows</source>
        <translation>%1 est %3 fois dans le stock de %2, donc on ne sait pas laquelle marquer; « ombrix-cli check » énumère les rangées</translation>
    </message>
    <message>
        <source>%1: --at-most: %2</source>
        <translation>%1 : --at-most : %2</translation>
    </message>
    <message>
        <source>at-most: %1</source>
        <translation>at-most : %1</translation>
    </message>
    <message>
        <source>at-most: give N or --clear, not both</source>
        <translation>at-most : donnez N ou --clear, pas les deux</translation>
    </message>
    <message>
        <source>The household sets no cap on stamps.
</source>
        <translation>Le ménage ne fixe aucun plafond de timbres.
</translation>
    </message>
    <message>
        <source>The household puts at most %1 on a letter.
</source>
        <translation>Le ménage met au plus %1 sur une lettre.
</translation>
    </message>
    <message>
        <source>spend-first: give the DENOMINATION of each kind to unmark</source>
        <translation>spend-first : donnez la valeur DENOMINATION de chaque sorte à démarquer</translation>
    </message>
    <message>
        <source>spend-first: &apos;%1&apos; is neither a denomination nor a rate stamp of %2</source>
        <translation>spend-first : « %1 » n’est ni une valeur ni un timbre à tarif de %2</translation>
    </message>
    <message>
        <source>%1 in %2: no longer spent first.
</source>
        <translation>%1 dans %2 : ne sont plus à écouler d’abord.
</translation>
    </message>
    <message>
        <source>%1 in %2: spent first.
</source>
        <translation>%1 dans %2 : à écouler d’abord.
</translation>
    </message>
    <message>
        <source>  %1: %2 on hand%3
</source>
        <translation>  %1 : %2 en main%3
</translation>
    </message>
    <message>
        <source>, spend first</source>
        <translation>, à écouler d’abord</translation>
    </message>
    <message>
        <source>Show the household&apos;s cap on stamps for one letter, or set it to N
(1 to 99), or take it away with --clear. Every search and use, in
the window and here, lists only combinations of at most that many
stamps unless --at-most says otherwise.</source>
        <translation>Affiche le plafond de timbres du ménage pour une lettre, ou le fixe à N
(1 à 99), ou le retire avec --clear. Chaque recherche et utilisation,
dans la fenêtre et ici, n’affiche que les combinaisons d’au plus autant
de timbres, sauf si --at-most dit autre chose.</translation>
    </message>
    <message>
        <source>List the class&apos;s kinds and which of them are marked spend first.</source>
        <translation>Énumère les sortes de la catégorie et celles qui sont marquées à
écouler d’abord.</translation>
    </message>
    <message>
        <source>Mark the class&apos;s kinds of each DENOMINATION (0.05, say, or a rate
stamp&apos;s name such as P) spend first, or unmark them with --clear;
a kind the class does not hold changes nothing. A search with
--spend-first (the window&apos;s spend first) takes, among combinations
that overpay the least, those with the most marked stamps; the
shopping list and --suggest never buy a marked kind.</source>
        <translation>Marque à écouler d’abord les sortes de la catégorie de chaque valeur
DENOMINATION (0.05, par exemple, ou le nom d’un timbre à tarif comme P),
ou retire la marque avec --clear; une sorte que la catégorie n’a pas ne
change rien. Une recherche avec --spend-first (la case « écouler
d’abord » de la fenêtre) prend, parmi les combinaisons qui paient le
moins de trop, celles qui ont le plus de timbres marqués; la liste
d’achats et --suggest n’achètent jamais une sorte marquée.</translation>
    </message>
    <message>
        <source>statements: qZeroStampsUsed=%1 qGetSmallestStamp=%2 qSetNUsed=%3 qGetTotalsUsed=%4 qGetSolution=%5 qGetClassStock=%6
</source>
        <translation>instructions&#xa0;: qZeroStampsUsed=%1 qGetSmallestStamp=%2 qSetNUsed=%3 qGetTotalsUsed=%4 qGetSolution=%5 qGetClassStock=%6
</translation>
    </message>
    <message>
        <source>copy: %1 rows of the class, made by %2 statements not counted above
</source>
        <translation>copie&#xa0;: %1 rangées de la catégorie, faites par %2 instructions non comptées ci-dessus
</translation>
    </message>
    <message>
        <source>bound: %1, %2 bytes of tables
</source>
        <translation>borne&#xa0;: %1, %2 octets de tables
</translation>
    </message>
    <message>
        <source>exact sums</source>
        <translation>sommes exactes</translation>
    </message>
    <message>
        <source>reach</source>
        <translation>portée</translation>
    </message>
    <message>
        <source>the database already has a table Stamps, which init never replaces; &apos;ombrix-cli alias %1 --postgresql CONNINFO&apos; names it as it is</source>
        <translation>la base de données a déjà une table Stamps, que init ne remplace jamais; « ombrix-cli alias %1 --postgresql CONNINFO » la nomme telle qu’elle est</translation>
    </message>
</context>
<context>
    <name>platform</name>
    <message>
        <source>&apos;%1&apos; is not a valid amount</source>
        <translation>« %1 » n’est pas un montant valide</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has more than four decimal places</source>
        <translation>« %1 » a plus de quatre décimales</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is too large an amount</source>
        <translation>« %1 » est un montant trop grand</translation>
    </message>
    <message>
        <source>Division by zero</source>
        <translation>Division par zéro</translation>
    </message>
    <message>
        <source>Integer overflow</source>
        <translation>Dépassement de capacité d’un entier</translation>
    </message>
    <message>
        <source>Invalid class typecast</source>
        <translation>Conversion de type de classe invalide</translation>
    </message>
    <message>
        <source>Resource %1 not found</source>
        <translation>Ressource %1 introuvable</translation>
    </message>
    <message>
        <source>Invalid floating point value</source>
        <translation>Valeur à virgule flottante invalide</translation>
    </message>
    <message>
        <source>Format &apos;%1&apos; invalid or incompatible with argument</source>
        <translation>Format « %1 » invalide ou incompatible avec l’argument</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Erreur de l’application</translation>
    </message>
    <message>
        <source>Exception %1 in module %2 at %3.
%4</source>
        <translation>Exception %1 dans le module %2 à %3.
%4</translation>
    </message>
    <message>
        <source>new row</source>
        <translation>nouvelle rangée</translation>
    </message>
    <message>
        <source>editing</source>
        <translation>modification</translation>
    </message>
    <message>
        <source>current row</source>
        <translation>rangée courante</translation>
    </message>
    <message>
        <source>Delete record?</source>
        <translation>Supprimer l’enregistrement?</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Mémoire insuffisante</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
    <message>
        <source>Cannot write the alias file %1</source>
        <translation>Impossible d’écrire le fichier d’alias %1</translation>
    </message>
    <message>
        <source>The connection %1 is not open</source>
        <translation>La connexion %1 n’est pas ouverte</translation>
    </message>
    <message>
        <source>TAdsConnection.AliasName is not valid</source>
        <translation>TAdsConnection.AliasName n’est pas valide</translation>
    </message>
    <message>
        <source>The connection to the database server was lost</source>
        <translation>La connexion au serveur de base de données a été perdue</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>« %1 » n’est pas un entier valide</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is outside the range %2 to %3</source>
        <translation>« %1 » est hors de l’intervalle de %2 à %3</translation>
    </message>
    <message>
        <source>%1 cannot be negative</source>
        <translation>%1 ne peut être négatif</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid boolean value</source>
        <translation>« %1 » n’est pas une valeur booléenne valide</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; cannot hold a logical value</source>
        <translation>Le champ « %1 » ne peut contenir une valeur logique</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; cannot hold a currency value</source>
        <translation>Le champ « %1 » ne peut contenir un montant</translation>
    </message>
    <message>
        <source>Cannot perform this operation on a closed dataset</source>
        <translation>Impossible de faire cette opération sur un ensemble de données fermé</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; not found</source>
        <translation>Champ « %1 » introuvable</translation>
    </message>
    <message>
        <source>Field index %1 out of range</source>
        <translation>Indice de champ %1 hors limites</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; cannot be modified</source>
        <translation>Le champ « %1 » ne peut être modifié</translation>
    </message>
    <message>
        <source>The row is no longer in table %1</source>
        <translation>La rangée n’est plus dans la table %1</translation>
    </message>
    <message>
        <source>Cannot perform this operation on an empty dataset</source>
        <translation>Impossible de faire cette opération sur un ensemble de données vide</translation>
    </message>
    <message>
        <source>The statement&apos;s session has closed</source>
        <translation>La session de l’instruction est fermée</translation>
    </message>
    <message>
        <source>%1 must be %2</source>
        <translation>%1 doit être %2</translation>
    </message>
    <message>
        <source>%1 must be a whole number from %2 to %3</source>
        <translation>%1 doit être un nombre entier de %2 à %3</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid table name</source>
        <translation>« %1 » n’est pas un nom de table valide</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid key column name</source>
        <translation>« %1 » n’est pas un nom de colonne clé valide</translation>
    </message>
    <message>
        <source>An editable result needs a select statement</source>
        <translation>Un résultat modifiable demande une instruction select</translation>
    </message>
    <message>
        <source>Dataset not in edit or insert mode</source>
        <translation>L’ensemble de données n’est ni en modification ni en insertion</translation>
    </message>
    <message>
        <source>A value is not one its column accepts</source>
        <translation>Une valeur n’est pas de celles que sa colonne accepte</translation>
    </message>
    <message>
        <source>%1 does not accept the value given</source>
        <translation>%1 n’accepte pas la valeur donnée</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 et %2</translation>
    </message>
    <message>
        <source>Another row already has the same %1</source>
        <translation>Une autre rangée a déjà les mêmes valeurs de %1</translation>
    </message>
    <message>
        <source>A text is longer than the %1 characters its column takes</source>
        <translation>Un texte dépasse les %1 caractères que prend sa colonne</translation>
    </message>
    <message>
        <source>The alias %1 names an unknown engine &apos;%2&apos;</source>
        <translation>L’alias %1 nomme un moteur inconnu « %2 »</translation>
    </message>
    <message>
        <source>%1 must be valid text without NUL characters</source>
        <translation>%1 doit être un texte valide sans caractère NUL</translation>
    </message>
    <message>
        <source>missing &quot;=&quot; after &quot;%1&quot; in the connection settings</source>
        <translation>« = » manque après « %1 » dans les paramètres de connexion</translation>
    </message>
    <message>
        <source>the quoted value of &quot;%1&quot; is not closed</source>
        <translation>la valeur entre guillemets de « %1 » n’est pas fermée</translation>
    </message>
    <message>
        <source>invalid percent-encoding in the %1 of the URI</source>
        <translation>encodage-pourcent invalide dans la partie %1 de l’URI</translation>
    </message>
    <message>
        <source>an IPv6 host address in the URI lacks its &quot;]&quot;</source>
        <translation>une adresse d’hôte IPv6 de l’URI n’a pas son « ] »</translation>
    </message>
    <message>
        <source>unexpected text after an IPv6 host address in the URI</source>
        <translation>texte inattendu après une adresse d’hôte IPv6 dans l’URI</translation>
    </message>
    <message>
        <source>host</source>
        <translation>hôte</translation>
    </message>
    <message>
        <source>missing &quot;=&quot; in the URI&apos;s parameter &quot;%1&quot;</source>
        <translation>« = » manque dans le paramètre « %1 » de l’URI</translation>
    </message>
    <message>
        <source>parameters</source>
        <translation>paramètres</translation>
    </message>
    <message>
        <source>user name</source>
        <translation>nom d’utilisateur</translation>
    </message>
    <message>
        <source>database name</source>
        <translation>nom de base de données</translation>
    </message>
    <message>
        <source>the connection settings are separated by &quot;;&quot;, as other tools write them; libpq separates them by blanks: &quot;%1&quot; (a password goes in ~/.pgpass, a service file or PGPASSWORD, never in the alias)</source>
        <translation>les paramètres de connexion sont séparés par « ; », comme d’autres outils les écrivent; libpq les sépare par des blancs&#xa0;: « %1 » (un mot de passe va dans ~/.pgpass, un fichier de service ou PGPASSWORD, jamais dans l’alias)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a connection setting an alias can hold (these are: %2)</source>
        <translation>« %1 » n’est pas un paramètre de connexion qu’un alias peut contenir (ce sont&#xa0;: %2)</translation>
    </message>
    <message>
        <source>the value of &quot;%1&quot; holds a &quot;;&quot; or a &quot;=&quot;, which would carry another setting; give each setting as key=value, separated by blanks</source>
        <translation>la valeur de « %1 » contient un « ; » ou un « = », qui porterait un autre paramètre; donnez chaque paramètre sous la forme clé=valeur, séparés par des blancs</translation>
    </message>
    <message>
        <source>&quot;%1&quot; takes one of: %2</source>
        <translation>« %1 » prend l’une de ces valeurs&#xa0;: %2</translation>
    </message>
    <message>
        <source>the port &quot;%1&quot; is not a number from 1 to 65535</source>
        <translation>le port « %1 » n’est pas un nombre de 1 à 65535</translation>
    </message>
    <message>
        <source>The alias %1: the setting %2 holds a &apos;;&apos;, which the PostgreSQL driver of Qt SQL cannot pass on</source>
        <translation>L’alias %1&#xa0;: le paramètre %2 contient un « ; », que le pilote PostgreSQL de Qt SQL ne peut transmettre</translation>
    </message>
    <message>
        <source>The PostgreSQL driver of Qt SQL is not installed</source>
        <translation>Le pilote PostgreSQL de Qt SQL n’est pas installé</translation>
    </message>
    <message>
        <source>The alias %1 names a database file, which only a SQLite alias has; a PostgreSQL alias names its database with dbname</source>
        <translation>L’alias %1 nomme un fichier de base de données, ce que seul un alias SQLite a; un alias PostgreSQL nomme sa base de données avec dbname</translation>
    </message>
    <message>
        <source>The alias %1: %2</source>
        <translation>L’alias %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>The PostgreSQL driver of Qt SQL gives no libpq session</source>
        <translation>Le pilote PostgreSQL de Qt SQL ne donne aucune session libpq</translation>
    </message>
    <message>
        <source>The PostgreSQL session is not open</source>
        <translation>La session PostgreSQL n’est pas ouverte</translation>
    </message>
    <message>
        <source>the PostgreSQL database %1</source>
        <translation>la base de données PostgreSQL %1</translation>
    </message>
    <message>
        <source>with sslmode=%1 the password may cross the network unprotected</source>
        <translation>avec sslmode=%1, le mot de passe peut traverser le réseau sans protection</translation>
    </message>
    <message>
        <source>The server sent more than one result for a statement</source>
        <translation>Le serveur a envoyé plus d’un résultat pour une instruction</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid currency value</source>
        <translation>« %1 » n’est pas un montant valide</translation>
    </message>
    <message>
        <source>%1: Parameter &apos;%2&apos; not found</source>
        <translation>%1&#xa0;: paramètre « %2 » introuvable</translation>
    </message>
    <message>
        <source>%1: Field &apos;%2&apos; not found</source>
        <translation>%1&#xa0;: champ « %2 » introuvable</translation>
    </message>
    <message>
        <source>%1: the connection is not open</source>
        <translation>%1&#xa0;: la connexion n’est pas ouverte</translation>
    </message>
    <message>
        <source>%1: Parameter &apos;%2&apos; has no value</source>
        <translation>%1&#xa0;: le paramètre « %2 » n’a pas de valeur</translation>
    </message>
    <message>
        <source>a whole number</source>
        <translation>un nombre entier</translation>
    </message>
    <message>
        <source>a whole number from 0 to 2147483647</source>
        <translation>un nombre entier de 0 à 2147483647</translation>
    </message>
    <message>
        <source>a whole number from -2147483648 to 2147483647</source>
        <translation>un nombre entier de -2147483648 à 2147483647</translation>
    </message>
    <message>
        <source>valid text without NUL characters</source>
        <translation>un texte valide sans caractère NUL</translation>
    </message>
    <message>
        <source>valid text of at most %1 characters</source>
        <translation>un texte valide d’au plus %1 caractères</translation>
    </message>
    <message>
        <source>true or false</source>
        <translation>vrai ou faux</translation>
    </message>
    <message>
        <source>a positive amount with at most four decimals</source>
        <translation>un montant positif d’au plus quatre décimales</translation>
    </message>
    <message>
        <source>an amount with at most four decimals</source>
        <translation>un montant d’au plus quatre décimales</translation>
    </message>
    <message>
        <source>empty or %1</source>
        <translation>vide ou %1</translation>
    </message>
    <message>
        <source>The SQLite driver of Qt SQL is not installed</source>
        <translation>Le pilote SQLite de Qt SQL n’est pas installé</translation>
    </message>
    <message>
        <source>The alias %1 names no database file</source>
        <translation>L’alias %1 ne nomme aucun fichier de base de données</translation>
    </message>
    <message>
        <source>the database is busy (another program is writing it); try again</source>
        <translation>la base de données est occupée (un autre programme y écrit); réessayez</translation>
    </message>
    <message>
        <source>%1: cannot create the database file</source>
        <translation>%1&#xa0;: impossible de créer le fichier de base de données</translation>
    </message>
    <message>
        <source>%1: the statement is empty</source>
        <translation>%1&#xa0;: l’instruction est vide</translation>
    </message>
    <message>
        <source>the SQLite file %1</source>
        <translation>le fichier SQLite %1</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an edge a control can be anchored to</source>
        <translation>« %1 » n’est pas un bord auquel ancrer un contrôle</translation>
    </message>
    <message>
        <source>First record</source>
        <translation>Premier enregistrement</translation>
    </message>
    <message>
        <source>Prior record</source>
        <translation>Enregistrement précédent</translation>
    </message>
    <message>
        <source>Next record</source>
        <translation>Enregistrement suivant</translation>
    </message>
    <message>
        <source>Last record</source>
        <translation>Dernier enregistrement</translation>
    </message>
    <message>
        <source>Insert record</source>
        <translation>Insérer un enregistrement</translation>
    </message>
    <message>
        <source>Delete record</source>
        <translation>Supprimer l’enregistrement</translation>
    </message>
    <message>
        <source>Post edit</source>
        <translation>Valider la modification</translation>
    </message>
    <message>
        <source>Cancel edit</source>
        <translation>Annuler la modification</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an alignment</source>
        <translation>« %1 » n’est pas un alignement</translation>
    </message>
    <message>
        <source>%1: method &apos;%2&apos; not found</source>
        <translation>%1&#xa0;: méthode « %2 » introuvable</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; is no column (field;title;width;alignment)</source>
        <translation>%1&#xa0;: « %2 » n’est pas une colonne (champ;titre;largeur;alignement)</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; is no column width</source>
        <translation>%1&#xa0;: « %2 » n’est pas une largeur de colonne</translation>
    </message>
    <message>
        <source>%1: DataSource &apos;%2&apos; not found</source>
        <translation>%1&#xa0;: DataSource « %2 » introuvable</translation>
    </message>
    <message>
        <source>%1 is not a data-aware control</source>
        <translation>%1 n’est pas un contrôle lié aux données</translation>
    </message>
    <message>
        <source>%1 has no click event</source>
        <translation>%1 n’a pas d’événement de clic</translation>
    </message>
</context>
<context>
    <name>platform::WholeFile</name>
    <message>
        <source>it is a folder</source>
        <translation>c’est un dossier</translation>
    </message>
    <message>
        <source>it is a device, not a file</source>
        <translation>c’est un périphérique, pas un fichier</translation>
    </message>
    <message>
        <source>it is a FIFO, not a file</source>
        <translation>c’est une FIFO, pas un fichier</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>ce n’est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>it exists already</source>
        <translation>il existe déjà</translation>
    </message>
    <message>
        <source>it is a file of the open database</source>
        <translation>c’est un fichier de la base de données ouverte</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>impossible d’écrire %1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>rates</name>
    <message>
        <source>%1; &apos;ombrix-cli rates import FILE&apos; adds its rate, FILE holding the header line of &apos;rates export&apos; and a row such as %2,%3,%4,,PRICE,FROM,,SOURCE</source>
        <translation>%1; « ombrix-cli rates import FICHIER » ajoute son tarif, FICHIER contenant la ligne d’en-tête de « rates export » et une rangée comme %2,%3,%4,,PRIX,DU,,SOURCE</translation>
    </message>
</context>
<context>
    <name>suggestion</name>
    <message>
        <source>No stamps of the kinds kept pay %1 exactly: the class keeps no kinds</source>
        <translation>Aucun timbre des sortes gardées ne paie exactement %1&#xa0;: la catégorie ne garde aucune sorte</translation>
    </message>
    <message>
        <source>No stamps of the kinds kept pay %1 exactly (tried %2): a smaller denomination is needed</source>
        <translation>Aucun timbre des sortes gardées ne paie exactement %1 (essayé&#xa0;: %2)&#xa0;: il faut une valeur plus petite</translation>
    </message>
    <message>
        <source>No stamps of the kinds kept pay %1 exactly with at most %2 stamps, as many as a letter carries (tried %3): a larger denomination is needed</source>
        <translation>Aucun timbre des sortes gardées ne paie exactement %1 avec au plus %2 timbres, autant qu’une lettre en porte (essayé&#xa0;: %3)&#xa0;: il faut une valeur plus grande</translation>
    </message>
    <message>
        <source>Buy %1 (%2) to pay %3 exactly: %4</source>
        <translation>Acheter %1 (%2) pour payer exactement %3&#xa0;: %4</translation>
    </message>
</context>
<context>
    <name>tfmOmbrix</name>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>&amp;Go</source>
        <translation>&amp;Trouver</translation>
    </message>
    <message>
        <source>solutions</source>
        <translation>solutions</translation>
    </message>
    <message>
        <source>stamps</source>
        <translation>timbres</translation>
    </message>
    <message>
        <source>Denomination;denomination;115;center</source>
        <translation>Denomination;valeur;115;center</translation>
    </message>
    <message>
        <source>OnHand;on hand;73;center</source>
        <translation>OnHand;en main;73;center</translation>
    </message>
    <message>
        <source>deductible</source>
        <translation>déductible</translation>
    </message>
    <message>
        <source>comment</source>
        <translation>commentaire</translation>
    </message>
    <message>
        <source>Le&amp;vels</source>
        <translation>Ni&amp;veaux</translation>
    </message>
    <message>
        <source>the minimum and the wanted count of the current kind</source>
        <translation>le minimum et le nombre voulu de la sorte courante</translation>
    </message>
    <message>
        <source>Shopping lis&amp;t</source>
        <translation>Liste d’achat&amp;s</translation>
    </message>
    <message>
        <source>each kind below its minimum and what to buy</source>
        <translation>chaque sorte sous son minimum et quoi acheter</translation>
    </message>
    <message>
        <source>navigator</source>
        <translation>navigateur</translation>
    </message>
    <message>
        <source>&amp;postage needed</source>
        <translation>&amp;affranchissement</translation>
    </message>
    <message>
        <source>country</source>
        <translation>pays</translation>
    </message>
    <message>
        <source>verbose</source>
        <translation>détaillé</translation>
    </message>
    <message>
        <source>&amp;Use</source>
        <translation>&amp;Utiliser</translation>
    </message>
    <message>
        <source>&amp;History</source>
        <translation>&amp;Historique</translation>
    </message>
    <message>
        <source>&amp;Letter…</source>
        <translation>&amp;Lettre…</translation>
    </message>
    <message>
        <source>states a letter and puts its postage into postage needed</source>
        <translation>décrit une lettre et met son prix dans l’affranchissement</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>Letter</source>
        <translation>Lettre</translation>
    </message>
    <message>
        <source>spend &amp;first</source>
        <translation>écouler d’a&amp;bord</translation>
    </message>
    <message>
        <source>among the combinations that overpay the least, those with the most stamps of kinds marked spend first</source>
        <translation>parmi les combinaisons qui paient le moins de trop, celles qui ont le plus de timbres des sortes marquées à écouler d’abord</translation>
    </message>
    <message>
        <source>at &amp;most</source>
        <translation>au &amp;plus</translation>
    </message>
    <message>
        <source>at most N stamps</source>
        <translation>au plus N timbres</translation>
    </message>
    <message>
        <source>the household&apos;s cap on stamps for one letter, empty for none</source>
        <translation>le plafond de timbres du ménage pour une lettre, vide pour aucun</translation>
    </message>
</context>
</TS>
