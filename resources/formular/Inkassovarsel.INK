<?xml version="1.0" encoding="UTF-8"?>
<!-- Inkassovarsel: the standard collection notice, and the letter of a claim sent on to
     collection (dunning code 2), one letter per customer with the invoices of the run. Datasets: PURRINGER (the letters, one row per invoice, with the balance, the fee, the
     balance with the fee, the customer's sum of those and the KID, as the program computed
     them; a form sums nothing itself) and INNSTILL. -->
<report name="Inkassovarsel" title="Inkassovarsel" paper="A4" margins="15,12,15,12" font="Arial" size="10" detail="PURRINGER">
  <group name="grpKunde" expr="KU_ID">
    <band type="groupheader" name="qrbKunde" height="112" newPage="1">
      <field name="qrdbtFirma" x="0" y="0" w="110" h="8" size="16" bold="1" expr="INNSTILL.IN_NAVN"/>
      <field x="0" y="9" w="110" h="4.5" size="9" expr="INNSTILL.IN_ADRESSE1"/>
      <field x="0" y="13.5" w="110" h="4.5" size="9" expr="INNSTILL.IN_ADRESSE2"/>
      <field x="0" y="18" w="110" h="4.5" size="9" expr="INNSTILL.IN_ADRESSE3"/>
      <expr x="0" y="22.5" w="110" h="4.5" size="9" expr="IF(TRIM(ISNULL(INNSTILL.IN_TELEFON, '')) = '', '', 'Tlf. ' &amp; INNSTILL.IN_TELEFON)"/>
      <expr name="qrlblTitle" x="90" y="0" w="90" h="10" size="20" bold="1" align="right" expr="IF(OR_PURREKODE &gt;= 2, 'INKASSO', 'INKASSOVARSEL')"/>
      <label x="0" y="38" w="90" h="4" size="7" color="#666666">Kunde</label>
      <field name="qrdbtKundeNavn" x="0" y="42" w="95" h="5.5" size="11" bold="1" expr="KU_NAVN"/>
      <field x="0" y="47.5" w="95" h="5" size="10" expr="KU_ADRESSE1"/>
      <field x="0" y="52.5" w="95" h="5" size="10" expr="KU_ADRESSE2"/>
      <expr x="0" y="57.5" w="95" h="5" size="10" expr="TRIM(ISNULL(KU_PO_ID, '')) &amp; ' ' &amp; ISNULL(PO_NAVN, '')"/>
      <rect x="110" y="36.5" w="70" h="17" width="0.25" color="#808080"/>
      <label x="112" y="38" w="28" h="5" size="9" color="#444444">Dato:</label>
      <expr x="140" y="38" w="38" h="5" size="9" bold="1" align="right" expr="NOW()" format="dd.mm.yyyy"/>
      <label x="112" y="43" w="28" h="5" size="9" color="#444444">Kundenr.:</label>
      <expr x="140" y="43" w="38" h="5" size="9" bold="1" align="right" expr="KU_ID" format="0"/>
      <expr x="112" y="48" w="28" h="5" size="9" color="#444444" expr="IF(TRIM(ISNULL(INNSTILL.IN_BANKKONTO, '')) = '', '', 'Kontonr.:')"/>
      <expr x="140" y="48" w="38" h="5" size="9" bold="1" align="right" expr="ISNULL(INNSTILL.IN_BANKKONTO, '')"/>
      <expr x="0" y="72" w="180" h="6" size="12" bold="1" expr="IF(OR_PURREKODE &gt;= 2, 'Kravet sendes til inkasso', 'Varsel om inkasso')"/>
      <expr x="0" y="80" w="180" h="18" size="10" wrap="1" align="left top" expr="IF(OR_PURREKODE &gt;= 2, 'Vi har sendt påminnelse og inkassovarsel for fakturaene nedenfor uten å ha mottatt betaling. Kravet blir nå sendt til inkasso, og videre omkostninger vil komme i tillegg.', 'Vi har sendt påminnelse for fakturaene nedenfor uten å ha mottatt betaling. Dersom beløpet ikke er betalt innen 14 dager fra dette varselets dato, vil kravet bli sendt til inkasso, og omkostninger vil komme i tillegg. Husk å oppgi KID ved betaling.')"/>
      <rect x="0" y="104" w="180" h="6" width="0" style="none" fill="#E6E6E6"/>
      <label x="1" y="104" w="20" h="6" size="9" bold="1">Fakturanr.</label>
      <label x="22" y="104" w="22" h="6" size="9" bold="1">Fakturadato</label>
      <label x="45" y="104" w="20" h="6" size="9" bold="1">Forfall</label>
      <label x="66" y="104" w="24" h="6" size="9" bold="1" align="right">Saldo</label>
      <label x="91" y="104" w="18" h="6" size="9" bold="1" align="right">Gebyr</label>
      <label x="110" y="104" w="26" h="6" size="9" bold="1" align="right">Å betale</label>
      <label x="139" y="104" w="40" h="6" size="9" bold="1">KID</label>
    </band>
    <band type="groupfooter" name="qrbKundeSum" height="48">
      <line x1="100" y1="1" x2="180" y2="1" width="0.3"/>
      <label x="66" y="2" w="43" h="6" size="11" bold="1">Sum å betale</label>
      <expr name="qrexSumAaBetale" x="110" y="2" w="26" h="6" size="11" bold="1" align="right" expr="KUNDESALDOINKLGEBYR" format="#,##0.00"/>
      <expr x="0" y="14" w="180" h="5" size="10" expr="IF(TRIM(ISNULL(INNSTILL.IN_BANKKONTO, '')) = '', '', 'Beløpet betales til konto ' &amp; INNSTILL.IN_BANKKONTO &amp; '. Bruk KID for den enkelte faktura.')"/>
      <label x="0" y="22" w="180" h="10" size="10" wrap="1" align="left top">Purregebyret er lagt til beløpet for hver faktura. Har du spørsmål om kravet, ta gjerne kontakt med oss.</label>
      <label x="0" y="36" w="180" h="5" size="10">Med vennlig hilsen</label>
      <field x="0" y="41" w="180" h="5" size="10" bold="1" expr="INNSTILL.IN_NAVN"/>
    </band>
  </group>
  <band type="detail" name="qrbDetail" height="5.5">
    <expr x="1" y="0" w="20" h="5" size="9" expr="OR_FAKTURANR" format="0"/>
    <expr x="22" y="0" w="22" h="5" size="9" expr="OR_FAKTURADATO" format="dd.mm.yyyy"/>
    <expr x="45" y="0" w="20" h="5" size="9" expr="OR_FORFALLSDATO" format="dd.mm.yyyy"/>
    <expr x="66" y="0" w="24" h="5" size="9" align="right" expr="SALDO" format="#,##0.00"/>
    <expr x="91" y="0" w="18" h="5" size="9" align="right" expr="GEBYR" format="#,##0.00"/>
    <expr x="110" y="0" w="26" h="5" size="9" align="right" expr="SALDOINKLGEBYR" format="#,##0.00"/>
    <expr x="139" y="0" w="40" h="5" size="9" expr="KID"/>
    <line x1="0" y1="5.2" x2="180" y2="5.2" width="0.1" color="#D0D0D0"/>
  </band>
</report>
