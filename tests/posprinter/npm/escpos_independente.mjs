// Prints the bytes an independent ESC/POS encoder produces for a fixed list of cases, one case a
// line: its name, a blank, then the bytes in hexadecimal. The printer-model tests compare their
// own bytes for the same cases with these.
import ReceiptPrinterEncoder from '@point-of-sale/receipt-printer-encoder';

const encoder = () => new ReceiptPrinterEncoder({ language: 'esc-pos', columns: 48 });
const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0').toUpperCase()).join('');

const cases = {
  inicializa: () => encoder().initialize(),
  corte_total: () => encoder().cut('full'),
  corte_parcial: () => encoder().cut('partial'),
  pagina_cp437: () => encoder().codepage('cp437').text('a'),
  pagina_cp850: () => encoder().codepage('cp850').text('a'),
  pagina_cp852: () => encoder().codepage('cp852').text('a'),
  pagina_cp860: () => encoder().codepage('cp860').text('a'),
  pagina_windows1252: () => encoder().codepage('windows1252').text('a'),
  centro_par: () => encoder().codepage('cp850').align('center').line('Total R$ 12,00'),
  centro_impar: () => encoder().codepage('cp850').align('center').line('TOTAL A PAGAR'),
  centro_acentos: () => encoder().codepage('cp850').align('center').line('Ação e Conceição'),
  direita: () => encoder().codepage('cp850').align('right').line('15/03/2024 14:32:05'),
  esquerda: () => encoder().codepage('cp850').align('left').line('Vendedor : Márcia'),
  qr_padrao: () => encoder().qrcode('https://exemplo.com.br/pedido/4711', { model: 2, size: 4, errorlevel: 'l' }),
  qr_modelo1: () => encoder().qrcode('4711', { model: 1, size: 8, errorlevel: 'h' }),
  qr_m: () => encoder().qrcode('ABC', { model: 2, size: 1, errorlevel: 'm' }),
  qr_q_longo: () => encoder().qrcode('x'.repeat(300), { model: 2, size: 6, errorlevel: 'q' }),
  code128_pedido: () => encoder().barcode('4711', 'code128', { height: 50, width: 1, text: false }),
  code128_texto: () => encoder().barcode('ABC-123', 'code128', { height: 100, width: 3, text: true }),
  code128_conjunto_a: () => encoder().barcode('{A12', 'code128', { height: 50, width: 2, text: false }),
  gaveta_1: () => encoder().pulse(0, 100, 400),
  gaveta_2: () => encoder().pulse(1, 100, 400),
};

for (const [name, build] of Object.entries(cases)) {
  console.log(`${name} ${hex(build().encode())}`);
}
