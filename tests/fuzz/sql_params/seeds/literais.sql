select 'a:b', "c:d", q'{:e}', Q'<:f>' -- :g
from t /* :h */ where x = :Um and y = :um and z = :_z$9 and w = ?
