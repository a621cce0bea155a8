// Prints the bytes an independent ESC/POS encoder produces for a fixed list of cases, one case a
// line: its name, a blank, then the bytes in hexadecimal. The printer-model tests compare their
// own bytes for the same cases with these.
import ReceiptPrinterEncoder from '@point-of-sale/receipt-printer-encoder';

const encoder = () => new ReceiptPrinterEncoder({ language: 'esc-pos', columns: 48 });
const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0').toUpperCase()).join('');

// Pixel data of a 0/1 picture ("1" a black dot), in the form the encoder takes.
const figura = (linhas) => {
  const width = linhas[0].length;
  const height = linhas.length;
  const data = new Uint8ClampedArray(width * height * 4);
  linhas.forEach((linha, y) => [...linha].forEach((c, x) => {
    const v = c === '1' ? 0 : 255;
    data.set([v, v, v, 255], (y * width + x) * 4);
  }));
  return { data, width, height };
};
const moldura = ['1000000000001', '0100000000010', '0011111111100', '0100000000010', '1111111111111'];
// 20 x 30: two bands of 24 rows, the second mostly below the picture.
const diagonais = Array.from({ length: 30 }, (_, y) =>
  Array.from({ length: 20 }, (_, x) => ((x + y) % 7 === 0 || x === y ? '1' : '0')).join(''));
const barras = { height: 50, width: 1, text: 'none' };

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
  letras_cp852: () => encoder().codepage('cp852').text('Łódź Ą'),
  caixa_cp437: () => encoder().codepage('cp437').text('┌─┐│'),
  caixa_cp850: () => encoder().codepage('cp850').text('╔═╗░'),
  letras_cp860: () => encoder().codepage('cp860').text('Ação ÕÂ'),
  letras_windows1252: () => encoder().codepage('windows1252').text('Ação € œ'),
  invertido: () => encoder().codepage('cp850').invert(true).text('X').invert(false).text('Y'),
  qr_padrao: () => encoder().qrcode('https://exemplo.com.br/pedido/4711', { model: 2, size: 4, errorlevel: 'l' }),
  qr_modelo1: () => encoder().qrcode('4711', { model: 1, size: 8, errorlevel: 'h' }),
  qr_m: () => encoder().qrcode('ABC', { model: 2, size: 1, errorlevel: 'm' }),
  qr_q_longo: () => encoder().qrcode('x'.repeat(300), { model: 2, size: 6, errorlevel: 'q' }),
  code128_pedido: () => encoder().barcode('4711', 'code128', { height: 50, width: 1, text: false }),
  code128_texto: () => encoder().barcode('ABC-123', 'code128', { height: 100, width: 3, text: true }),
  code128_conjunto_a: () => encoder().barcode('{A12', 'code128', { height: 50, width: 2, text: false }),
  code128_maior: () => encoder().barcode('7'.repeat(253), 'code128', barras),
  code93: () => encoder().barcode('ABC-1', 'code93', barras),
  ean13: () => encoder().barcode('123456789012', 'ean13', barras),
  ean8: () => encoder().barcode('1234567', 'ean8', barras),
  upca: () => encoder().barcode('12345678901', 'upca', barras),
  upce: () => encoder().barcode('123456', 'upce', barras),
  code39: () => encoder().barcode('AB-12', 'code39', barras),
  itf: () => encoder().barcode('1234', 'itf', barras),
  codabar: () => encoder().barcode('A123B', 'codabar', barras),
  imagem_moldura: () => encoder().image(figura(moldura), { mode: 'column' }),
  imagem_diagonais: () => encoder().image(figura(diagonais), { mode: 'column' }),
  gaveta_1: () => encoder().pulse(0, 100, 400),
  gaveta_2: () => encoder().pulse(1, 100, 400),
};

for (const [name, build] of Object.entries(cases)) {
  console.log(`${name} ${hex(build().encode())}`);
}
